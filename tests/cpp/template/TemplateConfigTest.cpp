// Template-wide defaults: which objects each config kind reaches, and what wins over what.
#include <gtest/gtest.h>
#include <rapidjson/pointer.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "CompactJson.h"
#include "ExpectThrow.h"
#include "template/CompleteJson.h"
#include "template/TemplateConfig.h"
#include "template/Themes.h"

namespace Tarquell {
namespace {

namespace fs = std::filesystem;

// A parse error is recorded as a non-fatal failure with the offending text, and the test goes on.
rapidjson::Document parsed(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  EXPECT_FALSE(doc.HasParseError()) << text;
  return doc;
}

// The value at a JSON pointer of the merged template, as compact JSON ("absent" when missing).
std::string at(const rapidjson::Value& doc, const char* pointer) {
  // The pointer lookup returns null for a missing path, so "absent" can never be confused with a
  // JSON null, which prints as null.
  const rapidjson::Value* v = rapidjson::Pointer(pointer).Get(doc);
  return v == nullptr ? "absent" : compact(*v);
}

// One precedence case: a theme's config values and a template are merged, then one pointer into
// the result is compared as compact JSON.
struct MergeCase {
  const char* name;
  const char* theme;     // theme config values
  const char* templ;     // the template, with its own config
  const char* pointer;   // where to look in the merged template
  const char* expected;  // compact JSON
};

// A value-parameterized fixture, so each MergeCase runs as its own named test.
class ConfigMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(ConfigMerge, PlacesEachKindBeneathTheObjectsOwnValues) {
  const MergeCase& c = GetParam();
  // The cases show that within one kind the template's own value beats its config, which beats the
  // theme, but a more specific kind wins even from the theme: theme axisX 3 beats config axis 2.
  const rapidjson::Document merged = applyTemplateConfig(parsed(c.templ), parsed(c.theme));
  EXPECT_EQ(at(merged, c.pointer), c.expected);
}

// One panel with a histogram layer and a layer without a type, shared by the layer-kind cases; the
// untyped one takes the scatter kind.
constexpr const char* kPanel = R"({"panels":[{"layers":[{"type":"histogram"},{}]}]})";

// Cases show that axis settings reach all four axes of a panel; text settings reach tick labels,
// titles, legend labels and colour-bar tick labels below more specific kinds; a panel is made when
// none exists but a legend is not; arrays replace instead of merging; layer kinds apply by type to
// style, stats and config only; text layers take fontFamily, fontSize and color from text but not
// overflow; and a value of the wrong type is left where it is.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ConfigMerge,
    ::testing::Values(
        MergeCase{"theme reaches every axis", R"({"axis":{"grid":false}})", "{}", "/panels/0/ySecondary/grid",
                  "false"},
        MergeCase{"config over theme", R"({"axis":{"grid":false}})", R"({"config":{"axis":{"grid":true}}})",
                  "/panels/0/xAxis/grid", "true"},
        MergeCase{"template over config", "{}",
                  R"({"config":{"axis":{"grid":true}},"panels":[{"xAxis":{"grid":false}}]})", "/panels/0/xAxis/grid",
                  "false"},
        MergeCase{"template over theme", R"({"axis":{"grid":true}})", R"({"panels":[{"yAxis":{"grid":false}}]})",
                  "/panels/0/yAxis/grid", "false"},
        MergeCase{"axisX over axis", "{}", R"({"config":{"axis":{"gridWidth":2},"axisX":{"gridWidth":3}}})",
                  "/panels/0/xSecondary/gridWidth", "3"},
        MergeCase{"axisX leaves y axes", "{}", R"({"config":{"axis":{"gridWidth":2},"axisX":{"gridWidth":3}}})",
                  "/panels/0/yAxis/gridWidth", "2"},
        MergeCase{"theme axisX over config axis", R"({"axisX":{"gridWidth":3}})",
                  R"({"config":{"axis":{"gridWidth":2}}})", "/panels/0/xAxis/gridWidth", "3"},
        MergeCase{"text reaches tick labels", "{}", R"({"config":{"text":{"fontSize":10}}})",
                  "/panels/0/yAxis/tickLabel/fontSize", "10"},
        MergeCase{"text reaches panel titles", "{}", R"({"config":{"text":{"color":"#101010"}}})",
                  "/panels/0/title/color", "\"#101010\""},
        MergeCase{"title over text", "{}", R"({"config":{"text":{"fontSize":10},"title":{"fontSize":30}}})",
                  "/figure/title/fontSize", "30"},
        MergeCase{"axis title over text", "{}",
                  R"({"config":{"text":{"fontSize":10},"axis":{"title":{"fontSize":16}}}})",
                  "/panels/0/xAxis/title/fontSize", "16"},
        MergeCase{"legend element over text", "{}",
                  R"({"config":{"text":{"fontSize":10},"legendElement":{"label":{"fontSize":13}}},)"
                  R"("figure":{"legends":[{"legendElements":[{},{"label":{"fontSize":9}}]}]}})",
                  "/figure/legends/0/legendElements/0/label/fontSize", "13"},
        MergeCase{"legend element's own label wins", "{}",
                  R"({"config":{"legendElement":{"label":{"fontSize":13}}},)"
                  R"("figure":{"legends":[{"legendElements":[{},{"label":{"fontSize":9}}]}]}})",
                  "/figure/legends/0/legendElements/1/label/fontSize", "9"},
        MergeCase{"legend kind", "{}", R"({"config":{"legend":{"gap":3}},"figure":{"legends":[{},{"gap":5}]}})",
                  "/figure/legends/0/gap", "3"},
        MergeCase{"no legend is made", "{}", R"({"config":{"legend":{"visible":true}}})", "/figure/legends",
                  "absent"},
        MergeCase{"figure kind", R"({"figure":{"antialias":true}})", R"({"figure":{"width":300}})",
                  "/figure/antialias", "true"},
        MergeCase{"panel kind", "{}", R"({"config":{"panel":{"background":"#000000"}},"panels":[{},{}]})",
                  "/panels/1/background", "\"#000000\""},
        MergeCase{"a panel for a template without panels", "{}", R"({"config":{"axis":{"grid":false}}})",
                  "/panels/0/xAxis/grid", "false"},
        MergeCase{"arrays replace, not merge", R"({"axis":{"tickValues":[1,2,3]}})",
                  R"({"config":{"axis":{"tickValues":[7]}}})", "/panels/0/xAxis/tickValues", "[7]"},
        MergeCase{"template array replaces config array", "{}",
                  R"({"config":{"axis":{"tickValues":[1,2]}},"panels":[{"yAxis":{"tickValues":[]}}]})",
                  "/panels/0/yAxis/tickValues", "[]"},
        MergeCase{"layer kind by type", R"({"layer":{"histogram":{"config":{"binCount":7}}}})", kPanel,
                  "/panels/0/layers/0/config/binCount", "7"},
        MergeCase{"a layer without a type is a scatter layer", R"({"layer":{"scatter":{"style":{"markerSize":4}}}})",
                  kPanel, "/panels/0/layers/1/style/markerSize", "4"},
        MergeCase{"other types keep theirs", R"({"layer":{"histogram":{"config":{"binCount":7}}}})", kPanel,
                  "/panels/0/layers/1/config", "absent"},
        MergeCase{"only style, stats and config of a layer", R"({"layer":{"scatter":{"dataset":"d"}}})", kPanel,
                  "/panels/0/layers/1/dataset", "absent"},
        MergeCase{"text font reaches text layers", R"({"text":{"fontFamily":"Serif","overflow":"wrap"}})",
                  R"({"panels":[{"layers":[{"type":"text"}]}]})", "/panels/0/layers/0/style",
                  R"({"fontFamily":"Serif"})"},
        MergeCase{"text layer kind over text", R"({"text":{"fontSize":10,"color":"#101010"}})",
                  R"({"config":{"layer":{"text":{"style":{"fontSize":11}}}},"panels":[{"layers":[{"type":"text"}]}]})",
                  "/panels/0/layers/0/style", R"({"fontSize":11,"color":"#101010"})"},
        MergeCase{"text layer's own style wins", R"({"text":{"fontSize":10}})",
                  R"({"panels":[{"layers":[{"type":"text","style":{"fontSize":8}}]}]})",
                  "/panels/0/layers/0/style/fontSize", "8"},
        MergeCase{"line layer kind", R"({"layer":{"line":{"style":{"strokeWidth":3}}}})",
                  R"({"panels":[{"layers":[{"type":"line"}]}]})", "/panels/0/layers/0/style/strokeWidth", "3"},
        MergeCase{"heatmap layer kind", "{}",
                  R"({"config":{"layer":{"heatmap":{"style":{"scheme":"magma"}}}},"panels":[{"layers":[{"type":"heatmap"}]}]})",
                  "/panels/0/layers/0/style/scheme", "\"magma\""},
        MergeCase{"text reaches colour-bar tick labels", R"({"text":{"fontSize":10}})",
                  R"({"figure":{"legends":[{"kind":"colorBar","colorBar":{"tickLabel":{"color":"#202020"}}}]}})",
                  "/figure/legends/0/colorBar/tickLabel", R"({"fontSize":10,"color":"#202020"})"},
        MergeCase{"a wrong type stays for the compiler", "{}",
                  R"({"config":{"axis":{"grid":false}},"panels":[{"xAxis":5}]})", "/panels/0/xAxis", "5"},
        MergeCase{"config itself stays", "{}", R"({"config":{"axis":{"grid":false}}})", "/config/axis/grid",
                  "false"}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // '_', turning "config over theme" into config_over_theme.
      std::string name = info.param.name;
      // The cast to unsigned char keeps isalnum defined for bytes above 127.
      for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

// getCompleteJson returns as JSON text the template merged with its theme, its config and the
// built-in defaults, with one source visible at each pointer checked below.
TEST(CompleteJson, ShowsTheMergedTemplate) {
  const rapidjson::Document complete = parsed(getCompleteJson(
      R"({"theme":"clean","config":{"axisY":{"gridColor":"#123456"}},"panels":[{"xAxis":{"tickMode":"uniform"}}]})",
      false));
  EXPECT_EQ(at(complete, "/panels/0/xAxis/tickMode"), "\"uniform\"");      // the template
  EXPECT_EQ(at(complete, "/panels/0/yAxis/gridColor"), "\"#123456\"");     // config
  EXPECT_EQ(at(complete, "/panels/0/yAxis/tickMode"), "\"nice\"");         // the theme
  EXPECT_EQ(at(complete, "/panels/0/yAxis/tickCount"), "5");               // built in
  EXPECT_EQ(at(complete, "/panels/0/yAxis/title/orientation"), "\"verticalCounterClockwise\"");
  // antialias is false without a theme, as checked below, so this true comes from the clean theme.
  EXPECT_EQ(at(complete, "/figure/antialias"), "true");
  EXPECT_EQ(at(complete, "/theme"), "\"clean\"");
  // Without theme or config the new keys show their defaults.
  const rapidjson::Document plain = parsed(getCompleteJson("{}", false));
  // The theme key defaults to "default" and config to an empty object in the output.
  EXPECT_EQ(at(plain, "/theme"), "\"default\"");
  EXPECT_EQ(at(plain, "/config"), "{}");
  EXPECT_EQ(at(plain, "/figure/antialias"), "false");
  EXPECT_EQ(at(plain, "/panels/0/xAxis/niceDomain"), "false");
}

// Gives each test its own temporary directory for theme files, created before it and removed with
// its contents afterwards.
class ThemeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps directories of test processes running side by side apart.
    dir_ = fs::temp_directory_path() / ("tq_theme_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the bytes exactly as given and returns the full path, ready to be used as a theme
  // value.
  std::string write(const std::string& name, const std::string& content) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the path is returned.
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }
  // Resolves a theme name or file path through themeConfig and returns its config as compact text;
  // "op" is the prefix every error message carries.
  std::string themeOf(const std::string& theme) {
    return compact(themeConfig(parsed(R"({"theme":")" + theme + "\"}"), "op"));
  }
  fs::path dir_;
};

// No theme key and the name default, in any case and with surrounding spaces, both give an empty
// config; CLEAN finds the clean theme, and a path ending in .JSON is read as a file.
TEST_F(ThemeFiles, NamesAndFiles) {
  EXPECT_EQ(compact(themeConfig(parsed("{}"), "op")), "{}");
  EXPECT_EQ(themeOf(" Default "), "{}");
  EXPECT_EQ(at(themeConfig(parsed(R"({"theme":"CLEAN"})"), "op"), "/axis/tickMode"), "\"nice\"");
  EXPECT_EQ(themeOf(write("mine.JSON", R"({"axis":{"grid":false}})")), R"({"axis":{"grid":false}})");
}

// Each failure raises a runtime error with the op prefix: an unknown or empty name, a path that
// cannot be opened, a file whose root is not an object, a parse error with its offset, and nesting
// past 512 levels.
TEST_F(ThemeFiles, Failures) {
  const std::string d = dir_.string() + "/";
  write("array.json", "[1]");
  write("bad.json", "{\"axis\":}");
  // 100000 open brackets, so the depth limit trips at offset 512, long before the text ends.
  write("deep.json", std::string(100000, '['));
  // A directory with a .json name must fail to open like a missing file.
  fs::create_directories(dir_ / "folder.json");
  const struct {
    std::string theme;
    std::string message;
  } cases[] = {
      {"fancy", "op: unsupported theme 'fancy' at 'theme'"},
      {"", "op: unsupported theme '' at 'theme'"},
      {d + "missing.json", "op: unable to open theme file '" + d + "missing.json' at 'theme'"},
      {d + "folder.json", "op: unable to open theme file '" + d + "folder.json' at 'theme'"},
      {d + "array.json", "op: theme file '" + d + "array.json' must hold a JSON object"},
      {d + "bad.json", "op: failed to parse theme file '" + d + "bad.json' at offset 8: Invalid value."},
      {d + "deep.json", "op: theme file '" + d + "deep.json' is nested deeper than 512 levels at offset 512"},
  };
  for (const auto& c : cases) {
    expectRuntimeError([&] { themeOf(c.theme); }, c.message);
  }
  // A theme that is not a string is refused with its own message.
  expectRuntimeError([&] { themeConfig(parsed(R"({"theme":5})"), "op"); }, "op: 'theme' must be a string");
  // Through getCompleteJson the same theme error carries the getCompleteJson prefix instead of op.
  expectRuntimeError([&] { getCompleteJson(R"({"theme":"fancy"})", true); },
                     "getCompleteJson: unsupported theme 'fancy' at 'theme'");
}

}  // namespace
}  // namespace Tarquell
