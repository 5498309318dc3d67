/*
 * Tests font registration and lookup in StbTextEngine: how a request for a family, weight and
 * style falls back to other registrations, how family names compare, and what each failure
 * reports. A face is identified by measuring one "M" at size 50 and matching the width against
 * each test font's advance, so the checks need nothing from the engine but its public calls.
 * Failed registrations are also checked to leave earlier registrations untouched.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FontTables.h"
#include "TempDir.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

using testfont::FontFile;
using testfont::TempDir;

// Expects `fn` to throw exactly `Error` with `message`.
template <typename Error, typename Fn>
void expectThrowMessage(Fn&& fn, const std::string& message, const std::string& context = {}) {
  // The expected type is caught first; any other std::exception counts as the wrong type.
  // Exceptions not derived from std::exception pass through.
  try {
    fn();
    ADD_FAILURE() << context << ": no exception, expected '" << message << "'";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), message) << context;
  } catch (const std::exception& e) {
    ADD_FAILURE() << context << ": wrong exception type, message '" << e.what() << "'";
  }
}

// Fonts told apart by the width of one "M" (no kerning with a single code point).
enum class Face { sans, bold, mono };

// The return after the switch covers values outside the enum.
const std::filesystem::path& facePath(Face f) {
  switch (f) {
    case Face::sans: return testfont::kDejaVuSans;
    case Face::bold: return testfont::kDejaVuSansBold;
    case Face::mono: return testfont::kDejaVuSansMono;
  }
  return testfont::kDejaVuSans;
}

float expectedWidthOfM(Face f, float size) {
  // Built once. The index follows the enum order sans, bold, mono, so a new Face needs an entry in
  // the same position here.
  static const FontFile fonts[] = {FontFile(facePath(Face::sans)), FontFile(facePath(Face::bold)),
                                   FontFile(facePath(Face::mono))};
  const FontFile& font = fonts[static_cast<int>(f)];
  // Advance in font units times pixels per unit: an advance of 1000 in a 2000-unit em at size 50
  // gives 25.
  return static_cast<float>(font.advanceOf('M')) * (size / static_cast<float>(font.unitsPerEm()));
}

std::optional<Face> faceUsed(const StbTextEngine& engine, std::string_view family, std::uint16_t weight,
                             FontStyle style) {
  // Uses exact float comparison, so it depends on the engine computing the same product; nullopt
  // means the width matched none of the three faces.
  const float width = engine.measureText(family, weight, style, 50.0f, "M").width;
  for (Face f : {Face::sans, Face::bold, Face::mono})
    if (width == expectedWidthOfM(f, 50.0f)) return f;
  return std::nullopt;
}

class FontRegistryTest : public ::testing::Test {};

// faceUsed can tell faces apart only if the three widths differ.
TEST_F(FontRegistryTest, FacesAreDistinguishable) {
  EXPECT_NE(expectedWidthOfM(Face::sans, 50), expectedWidthOfM(Face::bold, 50));
  EXPECT_NE(expectedWidthOfM(Face::sans, 50), expectedWidthOfM(Face::mono, 50));
  EXPECT_NE(expectedWidthOfM(Face::bold, 50), expectedWidthOfM(Face::mono, 50));
}

struct Registration {
  const char* family;
  std::uint16_t weight;
  FontStyle style;
  Face face;
};

struct Request {
  const char* family;
  std::uint16_t weight;
  FontStyle style;
  std::optional<Face> expected;  // nullopt: no font
  // What engine.hasFont must report. In these cases it is true exactly when the answer comes from
  // the requested family itself rather than from the "Default" fallback.
  bool hasFont;
};

struct ResolveCase {
  const char* name;
  std::vector<Registration> registered;
  std::vector<Request> requests;
};

// As the cases show, a request tries, within its family: the exact weight and style, then the same
// weight in normal style, then weight 400 in the same style, then 400 normal. After that the same
// steps run on "Default". A 300 registration serves neither 301 nor 400. Family names compare
// ignoring ASCII case only.
TEST_F(FontRegistryTest, FallbackChain) {
  using enum FontStyle;
  const std::vector<ResolveCase> cases = {
      {"only default 400 normal serves everything",
       {{"Default", 400, normal, Face::sans}},
       {{"Anything", 700, italic, Face::sans, false},
        {"default", 300, oblique, Face::sans, true},
        {"DEFAULT", 400, normal, Face::sans, true}}},
      {"steps 2 and 4 before other weights or styles",
       {{"A", 700, italic, Face::bold}, {"A", 400, normal, Face::mono}},
       {{"A", 700, italic, Face::bold, true},
        {"A", 700, normal, Face::mono, true},
        {"A", 300, italic, Face::mono, true},
        {"a", 700, italic, Face::bold, true}}},
      {"step 2 and step 3",
       {{"A", 700, normal, Face::bold}, {"A", 400, italic, Face::mono}, {"A", 400, normal, Face::sans}},
       {{"A", 700, italic, Face::bold, true},
        {"A", 500, italic, Face::mono, true},
        {"A", 500, oblique, Face::sans, true}}},
      {"no nearest weight",
       {{"A", 300, normal, Face::bold}},
       {{"A", 400, normal, std::nullopt, false}, {"A", 301, normal, std::nullopt, false}}},
      {"default chain keeps weight and style first",
       {{"Default", 700, italic, Face::bold}, {"Default", 400, normal, Face::sans}, {"A", 300, normal, Face::mono}},
       {{"A", 700, italic, Face::bold, false},
        {"B", 700, normal, Face::sans, false},
        {"A", 300, normal, Face::mono, true},
        {"A", 300, italic, Face::mono, true}}},
      {"default step 6 and 7",
       {{"DeFault", 700, normal, Face::bold}, {"Default", 400, italic, Face::mono}},
       {{"X", 700, italic, Face::bold, false},
        {"X", 400, italic, Face::mono, false},
        {"X", 500, italic, Face::mono, false},
        {"X", 500, normal, std::nullopt, false}}},
      {"only ASCII letters are folded",
       {{"\xC3\x89mile", 400, normal, Face::bold}},  // "Émile"
       {{"\xC3\x89MILE", 400, normal, Face::bold, true},
        {"\xC3\xA9mile", 400, normal, std::nullopt, false}}},
  };
  // Each case uses a fresh engine, so registrations never carry over between cases.
  for (const ResolveCase& c : cases) {
    StbTextEngine engine;
    for (const Registration& r : c.registered) engine.registerFont(r.family, facePath(r.face), r.weight, r.style);
    for (const Request& q : c.requests) {
      const std::string where = std::string(c.name) + " / " + q.family + " " + std::to_string(q.weight);
      EXPECT_EQ(engine.hasFont(q.family, q.weight, q.style), q.hasFont) << where;
      if (q.expected) {
        EXPECT_EQ(faceUsed(engine, q.family, q.weight, q.style), q.expected) << where;
      } else {
        // With no expected face, every lookup must throw.
        EXPECT_THROW(engine.measureText(q.family, q.weight, q.style, 10.0f, "x"), std::runtime_error) << where;
      }
    }
  }
}

// The message quotes the family exactly as passed, together with the weight and the style's name.
TEST_F(FontRegistryTest, MissingFontMessageQuotesTheRequestAsGiven) {
  StbTextEngine engine;
  expectThrowMessage<std::runtime_error>(
      [&] { engine.layoutText("Default", 400, FontStyle::normal, 12.0f, "", TextWrap{}); },
      "StbTextEngine: no registered font for family 'Default', weight 400, style 'normal', and no registered "
      "'Default' fallback");
  // A registered family other than "Default" provides no fallback.
  engine.registerFont("Serif", testfont::kDejaVuSans, 400, FontStyle::normal);
  expectThrowMessage<std::runtime_error>(
      [&] { engine.measureText("Fancy Family", 700, FontStyle::oblique, 12.0f, "x"); },
      "StbTextEngine: no registered font for family 'Fancy Family', weight 700, style 'oblique', and no registered "
      "'Default' fallback");
  expectThrowMessage<std::runtime_error>(
      [&] { engine.rasterizeGlyph("Mono", 100, FontStyle::italic, 'x', 12.0f); },
      "StbTextEngine: no registered font for family 'Mono', weight 100, style 'italic', and no registered "
      "'Default' fallback");
  EXPECT_FALSE(engine.hasFont("Mono", 100, FontStyle::italic));
}

TEST_F(FontRegistryTest, LastRegistrationWins) {
  StbTextEngine engine;
  engine.registerFont("A", testfont::kDejaVuSans, 400, FontStyle::normal);
  EXPECT_EQ(faceUsed(engine, "A", 400, FontStyle::normal), Face::sans);
  // "a" and "A" name the same family, so this registration replaces the first one.
  engine.registerFont("a", testfont::kDejaVuSansMono, 400, FontStyle::normal);
  EXPECT_EQ(faceUsed(engine, "A", 400, FontStyle::normal), Face::mono);
}

TEST_F(FontRegistryTest, ConstructorRegistersTheDefaultFont) {
  // The constructor's path is registered as "Default" 400 normal, which then serves any other
  // family, weight and style.
  const StbTextEngine withFont(testfont::kDejaVuSansBold);
  EXPECT_TRUE(withFont.hasFont("default", 400, FontStyle::normal));
  EXPECT_EQ(faceUsed(withFont, "Other", 900, FontStyle::italic), Face::bold);

  // An empty path registers nothing and does not throw.
  const StbTextEngine empty{std::filesystem::path()};
  EXPECT_FALSE(empty.hasFont("Default", 400, FontStyle::normal));

  TempDir dir;
  const auto missing = dir.file("missing.ttf");
  // A path that cannot be opened makes the constructor itself throw, with registerFont's message.
  expectThrowMessage<std::runtime_error>([&] { StbTextEngine engine(missing); },
                                         "StbTextEngine::registerFont: unable to open font file '" +
                                             missing.string() + "'");
}

// ---- registration failures ----

struct BadFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

// n must not exceed bytes.size().
std::vector<std::uint8_t> truncated(const std::vector<std::uint8_t>& bytes, std::size_t n) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)};
}

class RegisterFailureTest : public FontRegistryTest {
 protected:
  // Registers `path` over a working family "Keep" and checks the message and that the
  // registry still holds the font registered before.
  void expectFailure(const std::filesystem::path& path, const std::string& message) {
    StbTextEngine engine;
    engine.registerFont("Keep", testfont::kDejaVuSans, 400, FontStyle::normal);
    // Records the width before the failed call, for comparison afterwards.
    const float before = engine.measureText("Keep", 400, FontStyle::normal, 20.0f, "Wave").width;
    expectThrowMessage<std::runtime_error>([&] { engine.registerFont("Keep", path, 400, FontStyle::normal); },
                                           message, path.filename().string());
    // A failed registration must not register "Default" as a side effect.
    EXPECT_FALSE(engine.hasFont("Default", 400, FontStyle::normal));
    // An unchanged width shows the earlier "Keep" font is still in place.
    EXPECT_EQ(engine.measureText("Keep", 400, FontStyle::normal, 20.0f, "Wave").width, before)
        << path.filename().string();
  }

  TempDir dir;
};

TEST_F(RegisterFailureTest, EmptyFamilyIsAnInvalidArgument) {
  StbTextEngine engine;
  expectThrowMessage<std::invalid_argument>(
      [&] { engine.registerFont("", testfont::kDejaVuSans, 400, FontStyle::normal); },
      "StbTextEngine::registerFont: family name cannot be empty");
  // Checked before the file is looked at.
  expectThrowMessage<std::invalid_argument>(
      [&] { engine.registerFont("", dir.file("missing"), 400, FontStyle::normal); },
      "StbTextEngine::registerFont: family name cannot be empty");
}

TEST_F(RegisterFailureTest, FilesThatCannotBeOpened) {
  expectFailure(dir.file("missing.ttf"),
                "StbTextEngine::registerFont: unable to open font file '" + dir.file("missing.ttf").string() + "'");
  // A folder named like a font file cannot be opened and gives the same message as a missing file.
  std::filesystem::create_directory(dir.file("folder.ttf"));
  expectFailure(dir.file("folder.ttf"),
                "StbTextEngine::registerFont: unable to open font file '" + dir.file("folder.ttf").string() + "'");
  // A NUL inside the name must not open the shorter name.
  testfont::writeBytes(dir.file("short"), testfont::readBytes(testfont::kDejaVuSans));
  // The explicit length of 10 keeps the NUL inside the name; registration must not fall back to
  // opening "short", which holds a valid font.
  const std::filesystem::path withNul = dir.file(std::string("short\0.ttf", 10));
  StbTextEngine engine;
  EXPECT_THROW(engine.registerFont("A", withNul, 400, FontStyle::normal), std::runtime_error);
  EXPECT_FALSE(engine.hasFont("A", 400, FontStyle::normal));
}

TEST_F(RegisterFailureTest, EmptyFile) {
  // An empty file has its own message, separate from the parse failure.
  testfont::writeBytes(dir.file("empty.ttf"), {});
  expectFailure(dir.file("empty.ttf"),
                "StbTextEngine::registerFont: font file is empty '" + dir.file("empty.ttf").string() + "'");
}

TEST_F(RegisterFailureTest, FilesThatAreNotFonts) {
  // A fixed seed keeps the noise file the same on every run.
  std::mt19937 random(1234);
  std::vector<std::uint8_t> noise(4096);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const auto sans = testfont::readBytes(testfont::kDejaVuSans);

  std::vector<BadFile> files = {
      {"text.ttf", textBytes("This is a text file, not a font.\n")},
      {"json.ttf", textBytes("{\"fonts\": []}")},
      {"noise.ttf", noise},
      {"one-byte.ttf", {0x00}},
      {"tag-only.ttf", {0x00, 0x01, 0x00, 0x00}},
  };
  // Cuts the valid font at a few fixed small sizes, at half its size and one byte short of the
  // end; every cut must be refused.
  for (std::size_t n : {std::size_t(4), std::size_t(12), std::size_t(100), std::size_t(1000), sans.size() / 2,
                        sans.size() - 1})
    files.push_back({"sans-cut-" + std::to_string(n) + ".ttf", truncated(sans, n)});
  if (std::filesystem::exists(testfont::kInconsolataOtf)) {  // CFF outlines
    const auto cff = testfont::readBytes(testfont::kInconsolataOtf);
    // CFF cuts are tested only when that font file is present.
    for (std::size_t n : {std::size_t(12), std::size_t(300), std::size_t(3000), cff.size() - 1})
      files.push_back({"cff-cut-" + std::to_string(n) + ".otf", truncated(cff, n)});
  }

  for (const BadFile& f : files) {
    const auto path = dir.file(f.name);
    testfont::writeBytes(path, f.bytes);
    // Every file that is not a font gives the same "failed to initialize" message and must leave
    // "Keep" unchanged.
    expectFailure(path, "StbTextEngine::registerFont: failed to initialize TTF '" + path.string() + "'");
  }
}

}  // namespace
}  // namespace Tarquell
