/*
 * Tests the SVG formatting helpers, which append to a caller's string: number text, paint
 * attributes and XML text escaping. Each case starts from an empty string and compares the whole
 * appended output, so stray leading spaces or extra attributes fail.
 */
#include <gtest/gtest.h>

#include <string>

#include "svg/SvgFormat.h"

using namespace Tarquell;

namespace {

struct NumberCase {
  double value;
  const char* text;
};

TEST(SvgNumber, TwoDecimalsWithoutTrailingZeros) {
  const NumberCase cases[] = {{12.5, "12.5"},    {3.0, "3"},          {-0.001, "0"},   {1234.567, "1234.57"},
                              {-2.25, "-2.25"},  {0.125, "0.13"},     {-0.125, "-0.13"}, {1e7, "10000000"},
                              {-0.0, "0"},       {0.996, "1"},        {7.1, "7.1"},
                              {1e20, "100000000000000000000"}};
  for (const NumberCase& c : cases) {
    std::string out;
    appendNumber(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

// Colours print as #rrggbb in lowercase hex. Alpha 255 adds nothing; otherwise a <name>-opacity
// attribute carries alpha/255 to three decimals, e.g. 128/255 = 0.50196 prints as 0.502.
TEST(SvgPaint, OpacityOnlyWhenTranslucent) {
  std::string out;
  appendPaint(out, "fill", Rgba{255, 8, 171, 255});
  EXPECT_EQ(out, " fill=\"#ff08ab\"");
  out.clear();
  appendPaint(out, "fill", Rgba{0, 0, 0, 128});
  EXPECT_EQ(out, " fill=\"#000000\" fill-opacity=\"0.502\"");
}

struct TextCase {
  std::string in;
  std::string out;
};

// Markup characters and both quote kinds become entities, and tab, newline and carriage return
// become numeric references. Other control bytes and bytes that are not valid UTF-8 are each
// replaced by one three-byte sequence: a cut prefix gives one per byte, the encoded surrogate
// three, and the non-character one. Valid multibyte text passes through, and text that is already
// an entity is escaped again.
TEST(SvgXmlText, EscapesOrReplacesEverythingThatWouldBreakTheDocument) {
  const TextCase cases[] = {
      {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {"say \"hi\" 'x'", "say &quot;hi&quot; &apos;x&apos;"},
      {"two\nlines\tand\r", "two&#10;lines&#9;and&#13;"},
      {std::string("nul\0bell\x07", 9), "nul\xEF\xBF\xBD" "bell\xEF\xBF\xBD"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
      {"cut \xE2\x82", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"non-character \xEF\xBF\xBE", "non-character \xEF\xBF\xBD"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xBC", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xBC"},
      {"&amp;", "&amp;amp;"},
  };
  for (const TextCase& c : cases) {
    std::string out;
    appendXmlText(out, c.in);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace
