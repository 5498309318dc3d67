/*
 * Checks the generated JSON schema for templates against the engine's own parsers. One test runs
 * each enumeration parser over the spellings its vocabulary lists, an unknown word and the empty
 * string, so the lists cannot drift from what the parsers accept. A parameterised test follows
 * JSON pointers into the parsed schema and compares single members, written compactly, with
 * expected text. A last test checks that repeated calls give identical text.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/pointer.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <stdexcept>
#include <string>

#include "schema/TemplateSchema.h"
#include "spec/Enums.h"
#include "spec/TemplateEnumParsers.h"
#include "template/Themes.h"

namespace Tarquell {
namespace {

// Parses `text` with the parser whose vocabulary is named `name`.
void parseAs(std::string_view name, std::string_view text) {
  // Dispatches on the vocabulary's display name. The parsers whose names end in At also take a
  // path argument, here just "p".
  if (name == "font style") parseFontStyle(text);
  else if (name == "text orientation") parseTextOrientation(text);
  else if (name == "text wrap mode") parseTextWrapMode(text);
  else if (name == "text box size mode") parseTextBoxSizeMode(text);
  else if (name == "axis title position") parseAxisTitlePosition(text);
  else if (name == "legend placement") parseLegendPlacement(text);
  else if (name == "figure title placement") parseFigureTitlePlacement(text);
  else if (name == "histogram value mode") parseHistogramValueMode(text);
  else if (name == "color scheme") parseColorScheme(text);
  else if (name == "color scale") parseColorScaleKind(text);
  else if (name == "axis role") parseAxisRoleAt(text, "p");
  else if (name == "histogram data axis") parseHistogramDataAxisAt(text, "p");
  else if (name == "dataset field type") parseFieldTypeAt(text, "p");
  else if (name == "tick mode") parseTickModeAt(text, "p");
  else if (name == "histogram bin range") parseHistogramBinRangeAt(text, "p");
  else if (name == "theme") {
    // The theme is read from a document member rather than from a bare string, so the text is
    // first wrapped in an object under "theme". This Value constructor copies the text into the
    // allocator, so the view need not be null-terminated.
    rapidjson::Document root(rapidjson::kObjectType);
    root.AddMember("theme", rapidjson::Value(text.data(), static_cast<rapidjson::SizeType>(text.size()),
                                             root.GetAllocator()), root.GetAllocator());
    themeConfig(root, "p");
  }
  else FAIL() << "no parser for " << name;
}

// Every listed spelling parses, and the message of a refusal names the vocabulary, which is how
// the schema builder tells which parser read a key.
TEST(EnumVocabularies, ListExactlyWhatTheirParsersAccept) {
  // Counts vocabularies over both lists, so adding or dropping one without updating the expected
  // 16 fails the test.
  int seen = 0;
  for (auto list : {enumVocabularies(), compilerEnumVocabularies()}) {
    for (const EnumVocabulary& v : list) {
      for (std::string_view s : v.spellings) EXPECT_NO_THROW(parseAs(v.name, s)) << v.name << ": " << s;
      try {
        parseAs(v.name, "~unknown~");
        ADD_FAILURE() << v.name << " accepts an unknown text";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("unsupported " + std::string(v.name) + " '~unknown~'"),
                  std::string::npos)
            << e.what();
      }
      // An empty string is accepted only where the vocabulary marks it as meaning the default.
      // Elsewhere it must be refused like any other unknown text.
      if (v.emptyMeansDefault) EXPECT_NO_THROW(parseAs(v.name, "")) << v.name;
      else EXPECT_ANY_THROW(parseAs(v.name, "")) << v.name;
      ++seen;
    }
  }
  EXPECT_EQ(seen, 16);
}

// Serializes a value with no whitespace, so the expected texts in the cases below are written
// compactly too. Doubles keep a fractional part, which is why float limits read "4096.0" and
// integer ones "65535".
std::string compact(const rapidjson::Value& v) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  v.Accept(writer);
  return buffer.GetString();
}

struct KeyCase {
  const char* pointer;  // JSON pointer into the schema
  const char* member;   // a member of the key's schema
  const char* value;    // its value, compact JSON
};

class SchemaKeys : public testing::TestWithParam<KeyCase> {};

// Types and ranges come from what the compiler accepts, limits from the later stages.
TEST_P(SchemaKeys, CarryTheEngineRules) {
  // Parsed once for all parameter instances, because a static local is initialised only on first
  // use. The parse-error check below still runs for each case.
  static const rapidjson::Document schema = [] {
    rapidjson::Document d;
    d.Parse(templateSchemaJson().c_str());
    return d;
  }();
  ASSERT_FALSE(schema.HasParseError());
  const KeyCase& c = GetParam();
  // Get returns null when any step of the pointer is missing, and the next assertion stops the
  // test before any dereference.
  const rapidjson::Value* key = rapidjson::Pointer(c.pointer).Get(schema);
  ASSERT_NE(key, nullptr) << c.pointer;
  ASSERT_TRUE(key->HasMember(c.member)) << c.pointer << " " << compact(*key);
  EXPECT_EQ(compact((*key)[c.member]), c.value) << c.pointer;
}

// Each case checks one member of one key. The anyOf cases show the two accepted forms of an
// enumeration: an exact list, and a pattern. The placement pattern ignores case and spaces,
// hyphens or underscores between letters, and its optional group also admits the empty text. The
// axis role pattern allows only surrounding whitespace.
INSTANTIATE_TEST_SUITE_P(
    Template, SchemaKeys,
    testing::Values(
        KeyCase{"/properties/figure/properties/width", "type", R"("integer")"},
        KeyCase{"/properties/figure/properties/width", "maximum", "134217728"},
        KeyCase{"/properties/figure/properties/dpi", "maximum", "4294967295"},
        KeyCase{"/properties/figure/properties/dpi", "minimum", "0"},
        KeyCase{"/properties/figure/properties/title/properties/fontWeight", "maximum", "65535"},
        KeyCase{"/properties/figure/properties/title/properties/fontSize", "maximum", "4096.0"},
        KeyCase{"/$defs/scatterLayer/properties/zIndex", "minimum", "-2147483648"},
        KeyCase{"/$defs/scatterLayer/properties/zIndex", "maximum", "2147483647"},
        KeyCase{"/$defs/scatterLayer/properties/opacity", "type", R"("number")"},
        KeyCase{"/$defs/legend/properties/box/properties/x", "type", R"(["number","null"])"},
        // Numbers, and ISO 8601 texts for time axes.
        KeyCase{"/$defs/panel/properties/xAxis/properties/tickValues", "items", R"({"type":["number","string"]})"},
        KeyCase{"/$defs/panel/properties/xAxis/properties/tickCount", "maximum", "10000"},
        KeyCase{"/$defs/histogramLayer/properties/config/properties/binCount", "maximum", "100000"},
        KeyCase{"/$defs/histogramLayer/properties/config/properties/binCount", "minimum", "1"},
        KeyCase{"/properties/figure/properties/title/properties/fontSize", "exclusiveMinimum", "0.0"},
        KeyCase{"/$defs/panel/properties/padding/properties/left", "minimum", "0.0"},
        KeyCase{"/$defs/legendElement/properties/iconBox/properties/width", "minimum", "0.0"},
        KeyCase{"/$defs/histogramLayer/properties/config/properties/valueMode", "x-matching",
                R"("case-insensitive; spaces, hyphens and underscores are ignored")"},
        KeyCase{"/$defs/legend/properties/placement", "anyOf",
                R"([{"enum":["top","center","middle","bottom",""]},)"
                R"({"pattern":"^[ _-]*(?:[tT][ _-]*[oO][ _-]*[pP]|[cC][ _-]*[eE][ _-]*[nN][ _-]*[tT][ _-]*[eE][ _-]*[rR]|)"
                R"([mM][ _-]*[iI][ _-]*[dD][ _-]*[dD][ _-]*[lL][ _-]*[eE]|)"
                R"([bB][ _-]*[oO][ _-]*[tT][ _-]*[tT][ _-]*[oO][ _-]*[mM])?[ _-]*$"}])"},
        KeyCase{"/$defs/scatterLayer/properties/axisData/properties/x", "anyOf",
                R"([{"enum":["primary","secondary","null"]},)"
                R"({"pattern":"^[ \\t\\n\\x0B\\f\\r]*(?:[pP][rR][iI][mM][aA][rR][yY]|)"
                R"([sS][eE][cC][oO][nN][dD][aA][rR][yY]|[nN][uU][lL][lL])[ \\t\\n\\x0B\\f\\r]*$"}])"},
        KeyCase{"/properties/version", "const", R"("2.0")"},
        KeyCase{"/$defs/scatterLayer/properties/mapping/properties/color/properties/colorMapping-scatter/"
                "properties/values",
                "items", R"({"type":"string","pattern":"^#(?:[0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"})"},
        KeyCase{"/$defs/scatterLayer/properties/mapping/properties/size/properties/sizeMapping-scatter/"
                "properties/values",
                "items", R"({"type":"number"})"},
        KeyCase{"/$defs/histogramLayer", "required", R"(["type"])"},
        KeyCase{"/$defs/panel", "additionalProperties", "false"}));

// Two calls must give identical text, so any ordering inside the schema builder has to be stable.
TEST(TemplateSchema, IsTheSameTextEveryCall) { EXPECT_EQ(templateSchemaJson(), templateSchemaJson()); }

}  // namespace
}  // namespace Tarquell
