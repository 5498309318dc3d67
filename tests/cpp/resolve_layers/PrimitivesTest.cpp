/*
 * Checks the primitives that turn style texts into typed values and measure text boxes: colour,
 * alignment and marker-shape parsing, box dimension rules, measureTextBox and makeTextElement.
 * Measurement runs against FixedTextEngine, a test engine with fixed per-byte metrics. It records
 * the wrap, font style and call count of each layout, so the tests can check what measureTextBox
 * asked for and when. Every error test matches the whole message, so the path arguments and the
 * suffixes appended to them are part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "LayerTestSupport.h"
#include "resolve/Primitives.h"
#include "scene/DrawRecords.h"

using namespace Tarquell;
using layers_test::expectRuntimeError;
using layers_test::expectThrow;

namespace {

// Every byte advances 10 px, every line is 20 px high; wraps by bytes when the request asks for it.
class FixedTextEngine : public ITextEngine {
 public:
  static constexpr float kAdvance = 10.0f;
  static constexpr float kLineHeight = 20.0f;
  // The mutable fields let the const layoutText record its last request and count its calls; tests
  // reset calls themselves before counting.
  mutable TextWrap lastWrap;
  mutable FontStyle lastStyle = FontStyle::normal;
  mutable int calls = 0;

  // Only layoutText does any work; the other overrides do nothing, report every font as present,
  // or return default results.
  void registerFont(std::string_view, const std::filesystem::path&, std::uint16_t, FontStyle) override {}
  bool hasFont(std::string_view, std::uint16_t, FontStyle) const override { return true; }
  TextMetrics measureText(std::string_view, std::uint16_t, FontStyle, float, std::string_view) const override {
    return {};
  }
  TextLayout layoutTextToWidth(std::string_view, std::uint16_t, FontStyle, float, std::string_view,
                               float) const override {
    return {};
  }
  TextLayout layoutText(std::string_view, std::uint16_t, FontStyle style, float fontSizePx, std::string_view text,
                        const TextWrap& wrap) const override {
    ++calls;
    lastWrap = wrap;
    lastStyle = style;
    // A non-positive size throws the message the tests expect from the engine; the comparison is
    // false for NaN, so a NaN size is laid out like any other.
    if (fontSizePx <= 0.0f) throw std::invalid_argument("StbTextEngine::layoutText: fontSizePx must be positive");
    std::size_t perLine = std::numeric_limits<std::size_t>::max();
    // A limit applies only with a wrap mode and a finite positive width; the per-line byte count
    // is floor(width / 10) but at least 1, so a 5 px limit still fits one byte per line.
    if (wrap.mode != TextWrapMode::none && std::isfinite(wrap.maxWidthPx) && wrap.maxWidthPx > 0.0f) {
      perLine = std::max<std::size_t>(1, static_cast<std::size_t>(wrap.maxWidthPx / kAdvance));
    }
    std::size_t lines = 1, longest = 0, current = 0;
    for (char c : text) {
      // A newline starts a line and is not counted; a full line starts a new one, and the current
      // byte is then counted on it. With perLine 3, "abcdefgh" gives abc, def, gh: three lines,
      // longest 3, so 30 x 60 px.
      if (c == '\n' || current == perLine) {
        ++lines;
        current = 0;
        if (c == '\n') continue;
      }
      longest = std::max(longest, ++current);
    }
    TextLayout layout;
    layout.width = static_cast<float>(longest) * kAdvance;
    layout.height = static_cast<float>(lines) * kLineHeight;
    return layout;
  }
};

}  // namespace

// Hex digits are accepted in either letter case, and a missing alpha pair means 255; the second
// argument is the path and only appears in errors.
TEST(ParseColor, AcceptedForms) {
  const struct {
    const char* text;
    Rgba expected;
  } cases[] = {
      {"#FFFFFF", {255, 255, 255, 255}}, {"#ffffff", {255, 255, 255, 255}}, {"#00000080", {0, 0, 0, 128}},
      {"#1a2B3c", {0x1a, 0x2b, 0x3c, 255}}, {"#0D37F0ff", {0x0d, 0x37, 0xf0, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColor(c.text, "p"), c.expected) << c.text;
}

// The path is quoted into each message. The empty and '#' checks come first, then the length (7 or
// 9 characters including '#'), then the digits. So '#ffffff ' fails on length and '#fffffg' on a
// digit; a leading space is not trimmed away.
TEST(ParseColor, RefusedForms) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "resolvePlotIR: 'figure.title.color' color must not be empty"},
      {"ffffff", "resolvePlotIR: 'figure.title.color' color must start with '#'"},
      {" #ffffff", "resolvePlotIR: 'figure.title.color' color must start with '#'"},
      {"#fff", "resolvePlotIR: 'figure.title.color' color must be '#RRGGBB' or '#RRGGBBAA' (got '#fff')"},
      {"#ffffff ", "resolvePlotIR: 'figure.title.color' color must be '#RRGGBB' or '#RRGGBBAA' (got '#ffffff ')"},
      {"#fffffg", "resolvePlotIR: 'figure.title.color' has invalid color '#fffffg'"},
      {"#ffffff0x", "resolvePlotIR: 'figure.title.color' has invalid color '#ffffff0x'"},
  };
  for (const auto& c : cases) {
    expectRuntimeError([&] { parseColor(c.text, "figure.title.color"); }, c.message);
  }
}

// Both parsers trim whitespace and ignore case, and each accepts both 'center' and 'middle';
// refused texts are quoted raw, so whitespace-only input shows as ' '.
TEST(ParseAlign, AcceptedAndRefusedTexts) {
  EXPECT_EQ(parseHAlign("left", "p"), HAlign::left);
  EXPECT_EQ(parseHAlign(" Center\t", "p"), HAlign::center);
  EXPECT_EQ(parseHAlign("middle", "p"), HAlign::center);
  EXPECT_EQ(parseHAlign("RIGHT", "p"), HAlign::right);
  EXPECT_EQ(parseVAlign("top", "p"), VAlign::top);
  EXPECT_EQ(parseVAlign(" Middle ", "p"), VAlign::middle);
  EXPECT_EQ(parseVAlign("center", "p"), VAlign::middle);
  EXPECT_EQ(parseVAlign("Bottom\n", "p"), VAlign::bottom);

  expectRuntimeError([] { parseVAlign("centre", "a.vAlign"); },
                     "resolvePlotIR: unsupported vertical align 'centre' at 'a.vAlign'");
  expectRuntimeError([] { parseVAlign(" ", "a.vAlign"); },
                     "resolvePlotIR: unsupported vertical align ' ' at 'a.vAlign'");
  expectRuntimeError([] { parseHAlign("Top", "a.hAlign"); },
                     "resolvePlotIR: unsupported horizontal align 'Top' at 'a.hAlign'");
  expectRuntimeError([] { parseHAlign("", "a.hAlign"); },
                     "resolvePlotIR: unsupported horizontal align '' at 'a.hAlign'");
}

// Shapes are matched after trimming and without regard to case; the empty text is refused like an
// unknown name.
TEST(ParseMarkerShape, AcceptedAndRefusedTexts) {
  EXPECT_EQ(parseMarkerShape(" Circle ", "p"), MarkerShape::circle);
  EXPECT_EQ(parseMarkerShape("\tSQUARE\n", "p"), MarkerShape::square);
  EXPECT_EQ(parseMarkerShape("diamond", "p"), MarkerShape::diamond);
  EXPECT_EQ(parseMarkerShape("triangle", "p"), MarkerShape::triangle);
  expectRuntimeError([] { parseMarkerShape("star", "s.markerShape"); },
                     "resolvePlotIR: unsupported marker shape 'star' at 's.markerShape'");
  expectRuntimeError([] { parseMarkerShape("", "s.markerShape"); },
                     "resolvePlotIR: unsupported marker shape '' at 's.markerShape'");
}

// autoSize takes the explicit size when there is one (0 included) and the measurement otherwise;
// fixed needs an explicit size; max takes the smaller of the two, or the measurement alone. A
// negative explicit size fails in every mode.
TEST(ResolveBoxDimension, Modes) {
  using M = TextBoxSizeMode;
  const struct {
    M mode;
    std::optional<float> explicitSize;
    float measured;
    float expected;
  } cases[] = {
      {M::autoSize, std::nullopt, 30, 30}, {M::autoSize, 50.0f, 80, 50}, {M::autoSize, 0.0f, 80, 0},
      {M::fixed, 50.0f, 80, 50},           {M::fixed, 0.0f, 80, 0},      {M::max, 50.0f, 80, 50},
      {M::max, 50.0f, 30, 30},             {M::max, std::nullopt, 80, 80},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolveBoxDimension(c.mode, c.explicitSize, c.measured, "p"), c.expected);
  }
  for (M mode : {M::autoSize, M::fixed, M::max}) {
    expectRuntimeError([&] { resolveBoxDimension(mode, -1.0f, 10, "t.box.width"); },
                       "resolvePlotIR: text box size must be non-negative at 't.box.width'");
  }
  expectRuntimeError([] { resolveBoxDimension(M::fixed, std::nullopt, 10, "t.box.height"); },
                     "resolvePlotIR: fixed text box size requires an explicit value at 't.box.height'");
}

class MeasureTextBoxTest : public ::testing::Test {
 protected:
  FixedTextEngine engine;
  // Only the text is set, so size modes, wrap mode and orientation start at their defaults; eight
  // bytes lay out as 80 x 20.
  TextStyle style = [] {
    TextStyle s;
    s.text = "abcdefgh";  // 80 x 20 unwrapped
    return s;
  }();
};

// The default style lays out unwrapped with an infinite limit; the box keeps its given x and the
// default y, and only its size comes from the layout.
TEST_F(MeasureTextBoxTest, HorizontalUnwrapped) {
  style.box.x = 3.0f;
  const TextBox box = measureTextBox(style, &engine, "t");
  EXPECT_EQ(box.width, 80.0f);
  EXPECT_EQ(box.height, 20.0f);
  EXPECT_EQ(box.x, 3.0f);
  EXPECT_EQ(box.y, 0.0f);
  EXPECT_EQ(engine.lastWrap.mode, TextWrapMode::none);
  EXPECT_TRUE(std::isinf(engine.lastWrap.maxWidthPx));
}

// In max mode the explicit 50 caps the measured 80, while 'abc' measures 30 and stays below the
// cap.
TEST_F(MeasureTextBoxTest, MaxModeNarrowsToExplicitWidth) {
  style.widthMode = TextBoxSizeMode::max;
  style.box.width = 50.0f;
  EXPECT_EQ(measureTextBox(style, &engine, "t").width, 50.0f);
  style.text = "abc";
  EXPECT_EQ(measureTextBox(style, &engine, "t").width, 30.0f);
}

TEST_F(MeasureTextBoxTest, WrapLimitFollowsOrientation) {
  // Without a wrap mode the box width is no limit.
  style.box.width = 40.0f;
  measureTextBox(style, &engine, "t");
  EXPECT_TRUE(std::isinf(engine.lastWrap.maxWidthPx));

  // A wrap mode with no box width still leaves the limit infinite, so the text is laid out on one
  // line.
  style.wrapMode = TextWrapMode::character;
  style.box.width.reset();
  style.widthMode = TextBoxSizeMode::autoSize;
  measureTextBox(style, &engine, "t");
  EXPECT_TRUE(std::isinf(engine.lastWrap.maxWidthPx));

  // A vertical text wraps at its box height and its box is the laid-out text turned by a quarter.
  style.wrapMode = TextWrapMode::word;
  style.orientation = TextOrientation::verticalCounterClockwise;
  style.box.width = 999.0f;
  style.box.height = 30.0f;
  style.widthMode = TextBoxSizeMode::max;
  style.heightMode = TextBoxSizeMode::max;
  const TextBox box = measureTextBox(style, &engine, "t");
  // The width of 999 plays no part in the limit: the box height of 30 becomes the wrap width,
  // three bytes per line.
  EXPECT_EQ(engine.lastWrap.maxWidthPx, 30.0f);
  EXPECT_EQ(engine.lastWrap.mode, TextWrapMode::word);
  EXPECT_EQ(box.width, 60.0f);   // three lines of 20 px
  EXPECT_EQ(box.height, 30.0f);  // longest line, three bytes
}

// A missing engine is reported before anything else in the style is checked.
TEST_F(MeasureTextBoxTest, ErrorsInOrder) {
  expectRuntimeError([&] { measureTextBox(style, nullptr, "panels[0].title"); },
                     "resolvePlotIR: 'panels[0].title' requires text measurement but no text engine is set");

  // The font style is validated before the box sizes.
  style.widthMode = TextBoxSizeMode::fixed;
  style.box.height = -1.0f;
  style.fontStyle = "It alic";
  expectThrow<std::invalid_argument>([&] { measureTextBox(style, &engine, "t"); },
                                     "parseFontStyle: unsupported font style 'It alic'");
  // With a valid font style the text is laid out first (lastStyle becomes italic), and only then
  // do the box sizes fail; width is checked before height, and the path gains '.box.width'.
  style.fontStyle = "Italic";
  expectRuntimeError([&] { measureTextBox(style, &engine, "panels[0].xAxis.tickLabels[3]"); },
                     "resolvePlotIR: fixed text box size requires an explicit value at "
                     "'panels[0].xAxis.tickLabels[3].box.width'");
  EXPECT_EQ(engine.lastStyle, FontStyle::italic);
  style.box.width = 5.0f;
  expectRuntimeError([&] { measureTextBox(style, &engine, "t"); },
                     "resolvePlotIR: text box size must be non-negative at 't.box.height'");

  // With valid sizes the zero font size reaches the engine, and its error passes through
  // unchanged; only sizes above the limit are caught before layout.
  style.box.height = 5.0f;
  style.fontSize = 0.0f;
  expectThrow<std::invalid_argument>([&] { measureTextBox(style, &engine, "t"); },
                                     "StbTextEngine::layoutText: fontSizePx must be positive");
}

// Sizes above 4096 pixels fail before the engine is asked; NaN is left to the engine
// (which rejects it as not positive).
TEST_F(MeasureTextBoxTest, FontSizeLimit) {
  const std::string limit = "resolvePlotIR: font size exceeds the limit of 4096 pixels at 'figure.title.fontSize'";
  const struct {
    float size;
    std::string message;  // empty: measured
  } cases[] = {
      {4096.0f, ""},
      {4096.001f, limit},
      {1e9f, limit},
      {std::numeric_limits<float>::infinity(), limit},
  };
  // calls is reset for each case, so a count of 0 shows that a rejected size never reached
  // layoutText.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    style.fontSize = c.size;
    engine.calls = 0;
    if (c.message.empty()) {
      measureTextBox(style, &engine, "figure.title");
      EXPECT_EQ(engine.calls, 1);
    } else {
      expectRuntimeError([&] { measureTextBox(style, &engine, "figure.title"); }, c.message);
      EXPECT_EQ(engine.calls, 0);
    }
  }
  // NaN passes the limit check and reaches the engine; this engine's comparison lets it through,
  // so the call completes and is counted once.
  style.fontSize = std::numeric_limits<float>::quiet_NaN();
  engine.calls = 0;
  measureTextBox(style, &engine, "t");
  EXPECT_EQ(engine.calls, 1);
}

// The element takes its position from the x and y arguments and its size from the TextBox; the
// three trailing arguments are the error paths for colour, horizontal and vertical alignment.
TEST(MakeTextElement, CopiesStyleAndParsesTexts) {
  TextStyle s;
  s.text = "Title";
  s.fontFamily = "Serif";
  s.fontSize = 18.0f;
  s.fontWeight = 700;
  // Upper-case 'OBLIQUE' is still parsed, so font style matching ignores case here too.
  s.fontStyle = "OBLIQUE";
  s.color = "#10203040";
  s.hAlign = "middle";
  s.vAlign = "bottom";
  s.orientation = TextOrientation::verticalClockwise;
  s.wrapMode = TextWrapMode::word;
  s.clip = false;
  TextBox box;
  box.width = 40.0f;
  box.height = 12.0f;
  const TextElement e = makeTextElement(s, box, 5.0f, 6.0f, "c", "h", "v");
  EXPECT_EQ(e.box, (RectF{5.0f, 6.0f, 40.0f, 12.0f}));
  EXPECT_EQ(e.text, "Title");
  EXPECT_EQ(e.fontFamily, "Serif");
  EXPECT_EQ(e.fontSize, 18.0f);
  EXPECT_EQ(e.fontWeight, 700);
  EXPECT_EQ(e.fontStyle, FontStyle::oblique);
  EXPECT_EQ(e.color, (Rgba{0x10, 0x20, 0x30, 0x40}));
  EXPECT_EQ(e.hAlign, HAlign::center);
  EXPECT_EQ(e.vAlign, VAlign::bottom);
  EXPECT_EQ(e.orientation, TextOrientation::verticalClockwise);
  EXPECT_EQ(e.wrapMode, TextWrapMode::word);
  EXPECT_FALSE(e.clipToBox);

  // Colour, then horizontal, then vertical alignment decide which error is reported.
  s.color = "#12";
  s.hAlign = "x";
  s.vAlign = "y";
  expectRuntimeError([&] { makeTextElement(s, box, 0, 0, "c", "h", "v"); },
                     "resolvePlotIR: 'c' color must be '#RRGGBB' or '#RRGGBBAA' (got '#12')");
  // Each correction moves the reported error on to the next text that is parsed.
  s.color = "#123456";
  expectRuntimeError([&] { makeTextElement(s, box, 0, 0, "c", "h", "v"); },
                     "resolvePlotIR: unsupported horizontal align 'x' at 'h'");
  s.hAlign = "left";
  expectRuntimeError([&] { makeTextElement(s, box, 0, 0, "c", "h", "v"); },
                     "resolvePlotIR: unsupported vertical align 'y' at 'v'");
}
