/*
 * Tests StbTextEngine layout by recomputing the expected numbers independently, from the raw font
 * tables read by FontFile and from kerning taken straight from stb_truetype. The suite builds one
 * engine for all tests: DejaVu Sans as the default family, a registered Bold, and Inconsolata as
 * Mono when that file is installed. Most checks use exact float equality, so the engine must
 * produce the same float values as these expressions. The tests cover font metrics, pen advance
 * and kerning, line breaks in the none, word and character wrap modes, the width helpers, invalid
 * UTF-8 and missing glyphs, and the order of argument checks.
 */
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FontTables.h"
#include "text/StbTextEngine.h"

namespace Tarquell {
namespace {

using testfont::FontFile;
// Used both as a wrap width that turns wrapping off and as an invalid font size.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Kerning straight from the parser library, which the engine is meant to use as is.
class LibraryKerning {
 public:
  // The bytes are copied into a member because stbtt_fontinfo points into the buffer it was
  // initialised from. bytes_ is declared before info_ so the buffer exists first. Offset 0 selects
  // the first font in the file.
  explicit LibraryKerning(const FontFile& font) : bytes_(font.bytes) {
    ok_ = stbtt_InitFont(&info_, bytes_.data(), 0) != 0;
  }
  // Returns the kerning in font units, unscaled, so callers multiply by size / unitsPerEm.
  int operator()(std::uint32_t a, std::uint32_t b) const {
    return stbtt_GetCodepointKernAdvance(&info_, static_cast<int>(a), static_cast<int>(b));
  }
  bool ok() const { return ok_; }

 private:
  std::vector<std::uint8_t> bytes_;
  stbtt_fontinfo info_{};
  bool ok_ = false;
};

// Rebuilds each line's text from its glyph code points, turning any non-ASCII code point into '?'.
// Expected line texts can then be written as plain ASCII strings, including a kept "\r".
std::vector<std::string> lineTexts(const TextLayout& layout) {
  std::vector<std::string> out;
  for (const TextLine& line : layout.lines) {
    std::string s;
    for (std::uint64_t i = 0; i < line.glyphCount; ++i) {
      const std::uint32_t c = layout.glyphs[line.firstGlyph + i].codepoint;
      s += c < 128 ? static_cast<char>(c) : '?';
    }
    out.push_back(s);
  }
  return out;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // The engine, font files and registrations are created once for the suite and shared by every
  // test. The tests use the family names "bold" and "MONO" in different case and get those fonts.
  // mono_ stays null when Inconsolata is absent, which the Mono-dependent tests check.
  static void SetUpTestSuite() {
    sans_ = std::make_unique<FontFile>(testfont::kDejaVuSans);
    engine_ = std::make_unique<StbTextEngine>(testfont::kDejaVuSans);
    engine_->registerFont("Bold", testfont::kDejaVuSansBold, 400, FontStyle::normal);
    if (std::filesystem::exists(testfont::kInconsolataOtf)) {
      mono_ = std::make_unique<FontFile>(testfont::kInconsolataOtf);
      engine_->registerFont("Mono", testfont::kInconsolataOtf, 400, FontStyle::normal);
    }
  }
  // Releases the statics at suite end rather than at program exit.
  static void TearDownTestSuite() {
    engine_.reset();
    sans_.reset();
    mono_.reset();
  }

  // Always uses weight 400 and normal style. The defaults, mode none with infinite width, give
  // unwrapped layout.
  static TextLayout layout(std::string_view family, float size, std::string_view text, TextWrapMode mode = TextWrapMode::none,
                           float width = kInf) {
    return engine_->layoutText(family, 400, FontStyle::normal, size, text, TextWrap{width, mode});
  }

  // Inconsolata at 20 px: every ASCII letter and the space are 10 px wide, with no kerning.
  void requireMono() {
    if (!mono_) GTEST_SKIP() << "fonts-inconsolata is not installed (tools/bootstrap.sh installs it)";
    // These checks establish the 10 px claim: at 20 px the scale is 20 / 1000 = 0.02, so a
    // 500-unit advance is 10 px. With no kern or GPOS table there are no pair adjustments.
    ASSERT_EQ(mono_->unitsPerEm(), 1000);
    for (char c : std::string(" abcdefghijklmnopqrstuvwxyz")) ASSERT_EQ(mono_->advanceOf(std::uint8_t(c)), 500) << c;
    ASSERT_EQ(mono_->tables.count("kern") + mono_->tables.count("GPOS"), 0u);
  }

  static std::unique_ptr<StbTextEngine> engine_;
  static std::unique_ptr<FontFile> sans_;
  static std::unique_ptr<FontFile> mono_;
};

std::unique_ptr<StbTextEngine> TextLayoutTest::engine_;
std::unique_ptr<FontFile> TextLayoutTest::sans_;
std::unique_ptr<FontFile> TextLayoutTest::mono_;

TEST_F(TextLayoutTest, LineMetricsComeFromTheFontTables) {
  struct Case {
    const char* family;
    std::filesystem::path file;
    float size;
  };
  std::vector<Case> cases = {{"Default", testfont::kDejaVuSans, 12.0f},
                             {"Default", testfont::kDejaVuSans, 17.5f},
                             {"bold", testfont::kDejaVuSansBold, 33.0f}};
  if (mono_) cases.push_back({"MONO", testfont::kInconsolataOtf, 20.0f});  // non-zero line gap
  for (const Case& c : cases) {
    const FontFile font(c.file);
    const float scale = c.size / static_cast<float>(font.unitsPerEm());
    // Line height is ascent minus descent plus line gap, scaled. Descent is subtracted, so a
    // negative descent from the table adds to the height.
    const float lineHeight = static_cast<float>(font.ascent() - font.descent() + font.lineGap()) * scale;
    // The trailing line feed opens an empty third line, which is why three lines but only two
    // glyphs are expected.
    const TextLayout l = layout(c.family, c.size, "A\nj\n");
    SCOPED_TRACE(c.file.filename().string());
    EXPECT_EQ(l.ascent, static_cast<float>(font.ascent()) * scale);
    EXPECT_EQ(l.descent, static_cast<float>(font.descent()) * scale);
    EXPECT_EQ(l.lineGap, static_cast<float>(font.lineGap()) * scale);
    EXPECT_EQ(l.height, 3.0f * lineHeight);
    ASSERT_EQ(l.lines.size(), 3u);
    ASSERT_EQ(l.glyphs.size(), 2u);
    const char* texts[] = {"A", "j", ""};
    for (std::size_t i = 0; i < 3; ++i) {
      const TextLine& line = l.lines[i];
      // Baselines step down by one line height from the ascent, for example ascent + 2 ×
      // lineHeight on the empty third line.
      EXPECT_EQ(line.baselineY, l.ascent + static_cast<float>(i) * lineHeight) << i;
      // The empty last line starts at index 2, the glyph count, so firstGlyph never points before
      // the end even when the line has no glyphs.
      EXPECT_EQ(line.firstGlyph, std::min<std::uint64_t>(i, 2)) << i;
      EXPECT_EQ(line.glyphCount, std::string(texts[i]).size()) << i;
      // A one-glyph line's width is that glyph's scaled advance alone, with no kerning.
      const float width = i < 2 ? static_cast<float>(font.advanceOf(std::uint8_t(texts[i][0]))) * scale : 0.0f;
      EXPECT_EQ(line.width, width) << i;
    }
    EXPECT_EQ(l.glyphs[1].codepoint, std::uint32_t('j'));
    EXPECT_EQ(l.glyphs[1].x, 0.0f);
    EXPECT_EQ(l.glyphs[1].baselineY, l.lines[1].baselineY);
    EXPECT_EQ(l.width, std::max(l.lines[0].width, l.lines[1].width));
  }
}

TEST_F(TextLayoutTest, PlacesGlyphsWithAdvancesAndKerning) {
  const LibraryKerning kern(*sans_);
  ASSERT_TRUE(kern.ok());
  ASSERT_NE(kern('A', 'V'), 0) << "the test needs a kerned pair";
  // The two bytes C3 A9 decode to one glyph, U+00E9, which is why cps has 11 entries for 12 bytes.
  const std::string text = "AVAToW\xC3\xA9, y.";  // é, and a comma
  const std::vector<std::uint32_t> cps = {'A', 'V', 'A', 'T', 'o', 'W', 0xE9, ',', ' ', 'y', '.'};
  const float size = 23.0f;
  const float scale = size / static_cast<float>(sans_->unitsPerEm());

  const TextLayout l = layout("Default", size, text);
  ASSERT_EQ(l.glyphs.size(), cps.size());
  float pen = 0.0f;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    float x = pen;
    // Kerning between the previous and the current code point shifts the glyph before it is
    // placed. The pen then moves on from that shifted x by the glyph's own advance.
    if (i > 0) x += static_cast<float>(kern(cps[i - 1], cps[i])) * scale;
    EXPECT_EQ(l.glyphs[i].codepoint, cps[i]) << i;
    EXPECT_EQ(l.glyphs[i].x, x) << i;
    pen = x + static_cast<float>(sans_->advanceOf(cps[i])) * scale;
  }
  // The line width is the pen position after the last advance. measureText must agree exactly with
  // layoutText.
  EXPECT_EQ(l.lines[0].width, pen);
  EXPECT_EQ(l.width, pen);
  EXPECT_EQ(engine_->measureText("Default", 400, FontStyle::normal, size, text).width, pen);
}

TEST_F(TextLayoutTest, NoKerningBeforeTheFirstCodePointOfALine) {
  const float size = 40.0f;
  const float scale = size / static_cast<float>(sans_->unitsPerEm());
  const float advA = static_cast<float>(sans_->advanceOf('A')) * scale;
  const float advV = static_cast<float>(sans_->advanceOf('V')) * scale;
  struct Case {
    const char* text;
    TextWrapMode mode;
    float width;
  };
  // Each case starts the second line a different way: a line feed, a character wrap where A fills
  // the width exactly so V cannot follow, and a word wrap where "A V" is wider than advA + 1.
  const Case cases[] = {
      {"A\nV", TextWrapMode::none, kInf},
      {"AV", TextWrapMode::character, advA},  // V does not fit after A
      {"A V", TextWrapMode::word, advA + 1.0f},
  };
  for (const Case& c : cases) {
    const TextLayout l = layout("Default", size, c.text, c.mode, c.width);
    ASSERT_EQ(lineTexts(l), (std::vector<std::string>{"A", "V"})) << c.text;
    EXPECT_EQ(l.glyphs[1].x, 0.0f) << c.text;
    // The V line's width equals V's advance alone, which shows no A–V kerning was carried across
    // the break.
    EXPECT_EQ(l.lines[1].width, advV) << c.text;
  }
}

TEST_F(TextLayoutTest, EmptyTextAndTrailingLineFeedInEveryMode) {
  // A single line of "x" gives the height of exactly one line, used below as the unit.
  const float lineHeight = layout("Default", 16.0f, "x").height;
  for (TextWrapMode mode : {TextWrapMode::none, TextWrapMode::word, TextWrapMode::character}) {
    const TextLayout empty = layout("Default", 16.0f, "", mode, 500.0f);
    ASSERT_EQ(empty.lines.size(), 1u);
    EXPECT_TRUE(empty.glyphs.empty());
    EXPECT_EQ(empty.lines[0].glyphCount, 0u);
    EXPECT_EQ(empty.lines[0].width, 0.0f);
    EXPECT_EQ(empty.lines[0].baselineY, empty.ascent);
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, lineHeight);

    // In every mode a trailing line feed adds an empty line, so the height doubles.
    const TextLayout trailing = layout("Default", 16.0f, "ab\n", mode, 500.0f);
    EXPECT_EQ(lineTexts(trailing), (std::vector<std::string>{"ab", ""})) << int(mode);
    EXPECT_EQ(trailing.height, 2.0f * lineHeight);
  }
}

TEST_F(TextLayoutTest, CarriageReturnIsAGlyphExceptInWordMode) {
  // In modes none and character, '\r' stays a glyph at the end of "ab"; in word mode it counts as
  // white space and is dropped.
  EXPECT_EQ(lineTexts(layout("Default", 12.0f, "ab\r\ncd")), (std::vector<std::string>{"ab\r", "cd"}));
  EXPECT_EQ(lineTexts(layout("Default", 12.0f, "ab\r\ncd", TextWrapMode::character, 1000.0f)),
            (std::vector<std::string>{"ab\r", "cd"}));
  EXPECT_EQ(lineTexts(layout("Default", 12.0f, "ab\r\ncd", TextWrapMode::word, 1000.0f)),
            (std::vector<std::string>{"ab", "cd"}));
}

struct WrapCase {
  std::string text;
  TextWrapMode mode;
  float width;
  std::vector<std::string> lines;
};

TEST_F(TextLayoutTest, WrappingWithTenPixelCharacters) {
  requireMono();
  using enum TextWrapMode;
  const std::string a25(25, 'a');
  // Worked widths at 10 px per character. In word mode, "abcd efgh" is 40 + 10 + 40 = 90 px, which
  // fits a 90 px line but not 89.5. Runs of white space collapse to one space and vanish at line
  // ends. In character mode, 35 px takes 3 characters because a fourth would reach 40, while 29.9
  // px takes 2. A width of 5 px still places one character per line. Spaces are kept as glyphs in
  // character mode.
  const std::vector<WrapCase> cases = {
      // Three 40 px words, 10 px spaces, 100 px lines.
      {"abcd efgh ijkl", word, 100.0f, {"abcd efgh", "ijkl"}},
      {"abcd  efgh ijkl", word, 100.0f, {"abcd efgh", "ijkl"}},
      {"abcd efgh", word, 90.0f, {"abcd efgh"}},  // exactly as wide as the line fits
      {"abcd efgh", word, 89.5f, {"abcd", "efgh"}},
      // A 250 px word is broken by characters; the next word continues its last piece.
      {a25 + " bb", word, 100.0f, {std::string(10, 'a'), std::string(10, 'a'), "aaaaa bb"}},
      {"ab cd", word, 15.0f, {"a", "b", "c", "d"}},
      {"  lead\t\ttabs\v\fand\r\n\nnext  ", word, 1000.0f, {"lead tabs and", "", "next"}},
      {" ", word, 100.0f, {""}},
      {"a \n b", word, 100.0f, {"a", "b"}},
      // By characters: break before the code point that would overflow, never an empty line.
      {"abcdef", character, 35.0f, {"abc", "def"}},
      {"abcdef", character, 30.0f, {"abc", "def"}},
      {"abcdef", character, 29.9f, {"ab", "cd", "ef"}},
      {"abc", character, 5.0f, {"a", "b", "c"}},
      {"ab\ncd", character, 15.0f, {"a", "b", "c", "d"}},
      {"ab  cd", character, 25.0f, {"ab", "  ", "cd"}},
      // Wrapping is off without a finite positive width, or in mode none.
      {"abc def", character, 0.0f, {"abc def"}},
      {"abc def", character, -5.0f, {"abc def"}},
      {"abc def", character, kInf, {"abc def"}},
      {"abc def", character, kNaN, {"abc def"}},
      {"abc  def", word, 0.0f, {"abc  def"}},
      {"abc def", none, 5.0f, {"abc def"}},
  };
  for (const WrapCase& c : cases) {
    const TextLayout l = layout("Mono", 20.0f, c.text, c.mode, c.width);
    const std::string where = "'" + c.text + "' mode " + std::to_string(int(c.mode)) + " width " + std::to_string(c.width);
    EXPECT_EQ(lineTexts(l), c.lines) << where;
    float widest = 0.0f;
    for (const TextLine& line : l.lines) {
      // Width equal to 10 px per glyph shows that each kept glyph counts fully and nothing else is
      // added.
      EXPECT_EQ(line.width, 10.0f * static_cast<float>(line.glyphCount)) << where;
      for (std::uint64_t i = 0; i < line.glyphCount; ++i)
        EXPECT_EQ(l.glyphs[line.firstGlyph + i].x, 10.0f * static_cast<float>(i)) << where;
      widest = std::max(widest, line.width);
    }
    EXPECT_EQ(l.width, widest) << where;
  }
}

TEST_F(TextLayoutTest, WordWrappingInvariantsWithAKernedFont) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog.  AVAVAV Wave To LTA \"Yes\" -- said\tthe\tYellow "
      "Veterinarian, Incomprehensibilities notwithstanding.";
  // Collecting the non-space characters lets the joined lines prove that word wrapping only drops
  // spaces and tabs, never losing, duplicating or reordering other characters.
  std::string words;  // the text without white space
  for (char c : text)
    if (c != ' ' && c != '\t') words += c;
  const TextLayout unwrapped = layout("Default", 14.0f, text);
  // Sweeps widths from 3 px, narrower than any glyph, in 13.7 px steps to beyond the unwrapped
  // width, where the text fits on one line.
  for (float width = 3.0f; width < unwrapped.width + 20.0f; width += 13.7f) {
    const TextLayout l = layout("Default", 14.0f, text, TextWrapMode::word, width);
    std::string joined;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
      const TextLine& line = l.lines[i];
      const std::string s = lineTexts(l)[i];
      // The text has no line feeds, so an empty line here would mean the wrapper emitted a useless
      // break.
      ASSERT_FALSE(s.empty()) << width;
      EXPECT_NE(s.front(), ' ') << width;
      EXPECT_NE(s.back(), ' ') << width;
      EXPECT_EQ(s.find("  "), std::string::npos) << width;
      EXPECT_EQ(s.find('\t'), std::string::npos) << width;
      // Only lines of two or more glyphs must fit, because a single glyph wider than the width has
      // to stand alone. The 1e-3 tolerance absorbs float rounding.
      if (line.glyphCount > 1) {
        EXPECT_LE(line.width, width + 1e-3f) << width << " '" << s << "'";
      }
      EXPECT_EQ(l.glyphs[line.firstGlyph].x, 0.0f) << width;
      for (char c : s)
        if (c != ' ') joined += c;
    }
    EXPECT_EQ(joined, words) << width;
  }
}

TEST_F(TextLayoutTest, WidthHelpers) {
  const std::string text = "Tick labels wrap by characters";
  const auto same = [](const TextLayout& a, const TextLayout& b) {
    ASSERT_EQ(lineTexts(a), lineTexts(b));
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
  };
  // layoutTextToWidth must equal a character-mode layout at the same width, and for zero,
  // negative, infinite or NaN widths an unwrapped layout.
  same(engine_->layoutTextToWidth("Default", 400, FontStyle::normal, 12.0f, text, 60.0f),
       layout("Default", 12.0f, text, TextWrapMode::character, 60.0f));
  for (float w : {0.0f, -1.0f, kInf, kNaN})
    same(engine_->layoutTextToWidth("Default", 400, FontStyle::normal, 12.0f, text, w), layout("Default", 12.0f, text));
  // Confirms that 60 px really wraps this text, so the first comparison is not trivially between
  // two single-line layouts.
  EXPECT_GT(engine_->layoutTextToWidth("Default", 400, FontStyle::normal, 12.0f, text, 60.0f).lines.size(), 1u);

  const TextLayout l = layout("Bold", 19.0f, "two\nlines");
  const TextMetrics m = engine_->measureText("Bold", 400, FontStyle::normal, 19.0f, "two\nlines");
  EXPECT_EQ(m.width, l.width);
  EXPECT_EQ(m.height, l.height);
  EXPECT_EQ(m.ascent, l.ascent);
  EXPECT_EQ(m.descent, l.descent);
  EXPECT_EQ(m.lineGap, l.lineGap);
}

TEST_F(TextLayoutTest, InvalidUtf8AndMissingGlyphs) {
  const float scale = 30.0f / static_cast<float>(sans_->unitsPerEm());
  // C3 followed by '(' is an invalid sequence, so it yields U+FFFD and the '(' is kept as its own
  // glyph.
  const TextLayout l = layout("Default", 30.0f, "\xC3(\xF4\x8F\xBF\xBD|");  // C3 28, U+10FFFD (not in the font)
  ASSERT_EQ(l.glyphs.size(), 4u);
  EXPECT_EQ(l.glyphs[0].codepoint, 0xFFFDu);
  EXPECT_EQ(l.glyphs[1].codepoint, std::uint32_t('('));
  EXPECT_EQ(l.glyphs[2].codepoint, 0x10FFFDu);
  ASSERT_EQ(sans_->glyphOf(0x10FFFD), 0);
  // A code point with no glyph maps to glyph 0 and advances by glyph 0's advance. FLOAT_EQ is used
  // because the difference of two rounded positions may not be exact.
  EXPECT_FLOAT_EQ(l.glyphs[3].x - l.glyphs[2].x, static_cast<float>(sans_->advance(0)) * scale);
}

TEST_F(TextLayoutTest, FontSizeIsCheckedBeforeTheFont) {
  // An engine with no fonts still reports the size error, as does the unknown family "Nope", which
  // shows the size is validated before any font lookup.
  const StbTextEngine noFonts;
  struct Case {
    float size;
    const char* message;
  };
  // NaN fails the "positive" check because every comparison with it is false, and -0.0 is not
  // positive. Only +infinity reaches the finiteness check. All three entry points report the
  // layoutText message.
  const Case cases[] = {
      {0.0f, "StbTextEngine::layoutText: fontSizePx must be positive"},
      {-0.0f, "StbTextEngine::layoutText: fontSizePx must be positive"},
      {-12.0f, "StbTextEngine::layoutText: fontSizePx must be positive"},
      {-kInf, "StbTextEngine::layoutText: fontSizePx must be positive"},
      {kNaN, "StbTextEngine::layoutText: fontSizePx must be positive"},
      {kInf, "StbTextEngine::layoutText: fontSizePx must be finite"},
  };
  for (const Case& c : cases) {
    // The cast gives both list elements the same pointer type so the initializer list can be
    // deduced.
    for (const StbTextEngine* engine : {static_cast<const StbTextEngine*>(engine_.get()), &noFonts}) {
      const std::function<void()> calls[] = {
          [&] { engine->layoutText("Default", 400, FontStyle::normal, c.size, "", TextWrap{}); },
          [&] { engine->measureText("Default", 400, FontStyle::normal, c.size, "abc"); },
          [&] { engine->layoutTextToWidth("Nope", 400, FontStyle::normal, c.size, "abc", 10.0f); },
      };
      for (const auto& call : calls) {
        try {
          call();
          // ADD_FAILURE rather than FAIL lets the remaining calls and sizes still run. An
          // exception of another type escapes the catch and fails the test.
          ADD_FAILURE() << c.size << ": no exception";
        } catch (const std::invalid_argument& e) {
          EXPECT_EQ(std::string(e.what()), c.message) << c.size;
        }
      }
    }
  }
}

}  // namespace
}  // namespace Tarquell
