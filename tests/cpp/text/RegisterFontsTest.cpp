/*
 * Tests registerFonts, which walks the template's optional 'fonts' array and hands each entry's
 * family, path, weight and parsed style to an ITextEngine, in order. RecordingEngine only records
 * registerFont calls, so the template checks are seen apart from font loading; the last test
 * repeats a few cases with StbTextEngine. The cases pin down the order of checks within an entry
 * and the exact message for each fault. They also confirm that an exception stops at the failing
 * entry while earlier registrations stay, and that exceptions keep their type.
 */
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "FontTables.h"
#include "TempDir.h"
#include "text/RegisterFonts.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

// The defaulted == compares all four fields, so whole call lists compare with EXPECT_EQ.
struct Call {
  std::string family;
  std::string path;
  std::uint16_t weight;
  FontStyle style;
  bool operator==(const Call&) const = default;
};

// Records registrations; registering family "Fail" throws like a bad font file.
class RecordingEngine final : public ITextEngine {
 public:
  // Stores the path as a string, so the test sees it exactly as registerFonts passed it. The query
  // and layout overrides are inert.
  void registerFont(std::string_view family, const std::filesystem::path& path, std::uint16_t weight,
                    FontStyle style) override {
    if (family == "Fail") throw std::runtime_error("engine failure");
    calls.push_back({std::string(family), path.string(), weight, style});
  }
  bool hasFont(std::string_view, std::uint16_t, FontStyle) const override { return false; }
  TextMetrics measureText(std::string_view, std::uint16_t, FontStyle, float, std::string_view) const override {
    return {};
  }
  TextLayout layoutText(std::string_view, std::uint16_t, FontStyle, float, std::string_view,
                        const TextWrap&) const override {
    return {};
  }
  TextLayout layoutTextToWidth(std::string_view, std::uint16_t, FontStyle, float, std::string_view,
                               float) const override {
    return {};
  }
  std::vector<Call> calls;
};

// A parse error is reported as a test failure, but the document is still returned.
rapidjson::Document parse(const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.c_str(), json.size());
  EXPECT_FALSE(doc.HasParseError()) << json;
  return doc;
}

TEST(RegisterFonts, PassesEveryEntryInOrder) {
  RecordingEngine engine;
  // Extra keys are ignored, style matches regardless of case, and weights 0 and 65535 are both
  // kept. The empty family and path reach this engine unchanged, and without a root argument
  // /fonts/body.ttf passes through as written.
  registerFonts(engine, parse(R"({"fonts": [
      {"family": "Body", "style": "normal", "path": "/fonts/body.ttf", "weight": 400, "extra": [1]},
      {"family": "Body", "style": "ITALIC", "path": "/fonts/b\u00e9.ttf", "weight": 0},
      {"family": "", "style": "Oblique", "path": "", "weight": 65535}]})"));
  const std::vector<Call> expected = {
      {"Body", "/fonts/body.ttf", 400, FontStyle::normal},
      {"Body", "/fonts/b\xC3\xA9.ttf", 0, FontStyle::italic},
      {"", "", 65535, FontStyle::oblique},
  };
  EXPECT_EQ(engine.calls, expected);
}

TEST(RegisterFonts, NothingToRegister) {
  // A missing 'fonts' key, an empty array or an unrelated key register nothing and throw nothing.
  for (const char* json : {R"({})", R"({"fonts": []})", R"({"font": 3})"}) {
    RecordingEngine engine;
    EXPECT_NO_THROW(registerFonts(engine, parse(json))) << json;
    EXPECT_TRUE(engine.calls.empty()) << json;
  }
}

TEST(RegisterFonts, StructureMessages) {
  const std::string good = R"("family": "F", "style": "normal", "path": "p", "weight": 400)";
  // Each entry is checked in a fixed order: object, then family, style, path and weight, each
  // first for presence and then for type. Weight must be a JSON integer, so 400.0 fails although
  // it is whole. 4294967296 fails as not an integer, while 4294967295 passes that check and fails
  // the uint16 range instead.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"([])", "registerFonts: template root must be a JSON object"},
      {R"("fonts")", "registerFonts: template root must be a JSON object"},
      {R"({"fonts": null})", "registerFonts: 'fonts' must be an array"},
      {R"({"fonts": {}})", "registerFonts: 'fonts' must be an array"},
      {R"({"fonts": [3]})", "registerFonts: 'fonts[0]' must be an object"},
      {R"({"fonts": [{)" + good + R"(}, null]})", "registerFonts: 'fonts[1]' must be an object"},
      {R"({"fonts": [{"style": "normal", "path": "p", "weight": 400}]})", "registerFonts: 'fonts[0].family' is required"},
      {R"({"fonts": [{"family": 1, "style": "normal", "path": "p", "weight": 400}]})",
       "registerFonts: 'fonts[0].family' must be a string"},
      // "style" is checked before "path", both before "weight".
      {R"({"fonts": [{"family": "F", "weight": "x"}]})", "registerFonts: 'fonts[0].style' is required"},
      {R"({"fonts": [{"family": "F", "style": null}]})", "registerFonts: 'fonts[0].style' must be a string"},
      {R"({"fonts": [{"family": "F", "style": "normal", "weight": -1}]})", "registerFonts: 'fonts[0].path' is required"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": ["p"]}]})",
       "registerFonts: 'fonts[0].path' must be a string"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p"}]})", "registerFonts: 'fonts[0].weight' is required"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": 400.0}]})",
       "registerFonts: 'fonts[0].weight' must be a non-negative integer"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": 400.5}]})",
       "registerFonts: 'fonts[0].weight' must be a non-negative integer"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": -400}]})",
       "registerFonts: 'fonts[0].weight' must be a non-negative integer"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": "400"}]})",
       "registerFonts: 'fonts[0].weight' must be a non-negative integer"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": 4294967296}]})",
       "registerFonts: 'fonts[0].weight' must be a non-negative integer"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": 65536}]})",
       "registerFonts: 'fonts[0].weight' is out of uint16 range"},
      {R"({"fonts": [{"family": "F", "style": "normal", "path": "p", "weight": 4294967295}]})",
       "registerFonts: 'fonts[0].weight' is out of uint16 range"},
  };
  for (const auto& [json, message] : cases) {
    RecordingEngine engine;
    try {
      registerFonts(engine, parse(json));
      ADD_FAILURE() << json << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message) << json;
    }
  }
}

// A bad style throws invalid_argument from parseFontStyle without being rewrapped. The first entry
// has already reached the engine when the second one fails.
TEST(RegisterFonts, StyleErrorKeepsItsKindAndEarlierEntriesStay) {
  RecordingEngine engine;
  const auto doc = parse(R"({"fonts": [
      {"family": "A", "style": "normal", "path": "a", "weight": 400},
      {"family": "B", "style": "o blique", "path": "b", "weight": 400}]})");
  try {
    registerFonts(engine, doc);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "parseFontStyle: unsupported font style 'o blique'");
  }
  ASSERT_EQ(engine.calls.size(), 1u);
  EXPECT_EQ(engine.calls[0].family, "A");
}

// The engine's own exception passes through with its message untouched.
TEST(RegisterFonts, EngineErrorsPropagate) {
  RecordingEngine engine;
  const auto doc = parse(R"({"fonts": [{"family": "Fail", "style": "normal", "path": "x", "weight": 1}]})");
  try {
    registerFonts(engine, doc);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "engine failure");
  }
}

TEST(RegisterFonts, WithTheTrueTypeEngine) {
  testfont::TempDir dir;
  testfont::writeBytes(dir.file("notes.txt"), {'h', 'e', 'l', 'l', 'o'});
  // A zero-byte file gets its own message, separate from a non-font file that fails to initialise.
  testfont::writeBytes(dir.file("empty.ttf"), {});
  const std::string sans = testfont::kDejaVuSans.string();

  StbTextEngine engine;
  registerFonts(engine, parse(R"({"fonts": [{"family": "Body", "style": "Italic", "path": ")" + sans +
                              R"(", "weight": 700}]})"));
  // Family lookup in StbTextEngine ignores case: Body is registered and body is found. A different
  // weight or style is not found.
  EXPECT_TRUE(engine.hasFont("body", 700, FontStyle::italic));
  EXPECT_FALSE(engine.hasFont("body", 400, FontStyle::normal));

  const std::vector<std::pair<std::string, std::string>> failures = {
      {R"({"family": "", "style": "normal", "path": ")" + sans + R"(", "weight": 400})",
       "StbTextEngine::registerFont: family name cannot be empty"},
      {R"({"family": "T", "style": "normal", "path": ")" + dir.file("notes.txt").string() + R"(", "weight": 400})",
       "StbTextEngine::registerFont: failed to initialize TTF '" + dir.file("notes.txt").string() + "'"},
      {R"({"family": "T", "style": "normal", "path": ")" + dir.file("empty.ttf").string() + R"(", "weight": 400})",
       "StbTextEngine::registerFont: font file is empty '" + dir.file("empty.ttf").string() + "'"},
  };
  // Only the empty family throws invalid_argument, which the second check pins down; the other two
  // failures must be runtime_error, with the file path in the message.
  for (const auto& [entry, message] : failures) {
    try {
      registerFonts(engine, parse(R"({"fonts": [)" + entry + "]}"));
      ADD_FAILURE() << entry << ": no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
      EXPECT_EQ(message, "StbTextEngine::registerFont: family name cannot be empty");
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // None of the failed entries left a font behind, and the earlier registration survives them.
  EXPECT_FALSE(engine.hasFont("T", 400, FontStyle::normal));
  EXPECT_TRUE(engine.hasFont("Body", 700, FontStyle::italic));
}

}  // namespace
}  // namespace Tarquell
