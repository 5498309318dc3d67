/*
 * Tests the standalone enum parsers and the name functions through two tables: kAccepted pairs a
 * spelling with the integer of the enum value it must yield, and kRejected pairs a spelling with
 * the exact invalid_argument message. byte() wraps each parser so that parsers returning different
 * enum types fit a single std::function signature and can share a table. The accepted rows show
 * that an empty text, or one made only of separators, yields the first value, except for axis
 * title position and figure title placement, which yield center. The name functions are checked
 * both for their named values and for a cast value outside them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "spec/Enums.h"

using namespace Tarquell;

namespace {

// Every parse operation seen through one signature: the stored byte of the result.
using Parser = std::function<int(std::string_view)>;

// Template deduction needs a function pointer whose parameter type is exactly std::string_view. A
// parser declared with another parameter type, or an overloaded one, would not deduce E here.
template <typename E>
Parser byte(E (*parse)(std::string_view)) {
  // The lambda holds a copy of the function pointer. static_cast gives the enumerator's numeric
  // value, so each expected integer in the tables depends on the order of values in the enum.
  return [parse](std::string_view text) { return static_cast<int>(parse(text)); };
}

// name only labels the SCOPED_TRACE output, and rows that share a parser repeat it.
struct Accepted {
  const char* name;
  Parser parse;
  std::string text;
  // For example, "Cumulative Normalized" loses its space and folds to lower case, so it reaches 4,
  // the same value as "cumulative-normalised"; both the -ized and -ised spellings are accepted.
  int expected;
};

// Synonyms differ per parser: "middle" is accepted for legend and figure title placement, and
// "START" and "end" map to the left and right figure placements.
const Accepted kAccepted[] = {
    // Font style: case folds, nothing else.
    {"fontStyle", byte(parseFontStyle), "normal", 0},
    {"fontStyle", byte(parseFontStyle), "Italic", 1},
    {"fontStyle", byte(parseFontStyle), "OBLIQUE", 2},
    {"fontStyle", byte(parseFontStyle), "", 0},
    // Separators (space, hyphen, underscore) vanish and case folds for the others.
    {"orientation", byte(parseTextOrientation), "horizontal", 0},
    {"orientation", byte(parseTextOrientation), "Vertical_Clockwise", 1},
    {"orientation", byte(parseTextOrientation), "VerticalCounter-Clockwise", 2},
    {"orientation", byte(parseTextOrientation), "vertical counter clockwise", 2},
    {"orientation", byte(parseTextOrientation), "", 0},
    {"wrapMode", byte(parseTextWrapMode), "none", 0},
    {"wrapMode", byte(parseTextWrapMode), "WORD", 1},
    {"wrapMode", byte(parseTextWrapMode), "char-acter", 2},
    {"wrapMode", byte(parseTextWrapMode), "_", 0},
    {"boxSizeMode", byte(parseTextBoxSizeMode), "Auto", 0},
    {"boxSizeMode", byte(parseTextBoxSizeMode), "fixed", 1},
    {"boxSizeMode", byte(parseTextBoxSizeMode), "max", 2},
    {"boxSizeMode", byte(parseTextBoxSizeMode), "", 0},
    {"titlePosition", byte(parseAxisTitlePosition), "start", 0},
    {"titlePosition", byte(parseAxisTitlePosition), "Center", 1},
    {"titlePosition", byte(parseAxisTitlePosition), "end", 2},
    {"titlePosition", byte(parseAxisTitlePosition), " - ", 1},
    {"legendPlacement", byte(parseLegendPlacement), "top", 0},
    {"legendPlacement", byte(parseLegendPlacement), "center", 1},
    {"legendPlacement", byte(parseLegendPlacement), "Middle", 1},
    {"legendPlacement", byte(parseLegendPlacement), "bottom", 2},
    {"legendPlacement", byte(parseLegendPlacement), "--", 0},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "left", 0},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "START", 0},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "center", 1},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "middle", 1},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "Right", 2},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "end", 2},
    {"figureTitlePlacement", byte(parseFigureTitlePlacement), "", 1},
    {"valueMode", byte(parseHistogramValueMode), "count", 0},
    {"valueMode", byte(parseHistogramValueMode), "normalized", 1},
    {"valueMode", byte(parseHistogramValueMode), "Normalised", 1},
    {"valueMode", byte(parseHistogramValueMode), "density", 2},
    {"valueMode", byte(parseHistogramValueMode), "cumulative_count", 3},
    {"valueMode", byte(parseHistogramValueMode), "Cumulative Normalized", 4},
    {"valueMode", byte(parseHistogramValueMode), "cumulative-normalised", 4},
    {"valueMode", byte(parseHistogramValueMode), "", 0},
};

// The message quotes the text exactly as given, with no case folding and no separator removal, as
// the 'Vertical-Sideways' row shows.
struct Rejected {
  Parser parse;
  std::string text;
  std::string message;
};

// "middle" is rejected for axis title position even though two placement parsers accept it, and a
// period is not a separator, so "Cumulative.Count" does not match.
const Rejected kRejected[] = {
    // Font style keeps separators, so an inner space or hyphen makes the text unknown.
    {byte(parseFontStyle), "O blique", "parseFontStyle: unsupported font style 'O blique'"},
    {byte(parseFontStyle), "ital-ic", "parseFontStyle: unsupported font style 'ital-ic'"},
    {byte(parseFontStyle), " ", "parseFontStyle: unsupported font style ' '"},
    // Only space, hyphen and underscore are separators: tabs stay and do not match.
    {byte(parseTextOrientation), "\thorizontal", "parseTextOrientation: unsupported text orientation '\thorizontal'"},
    {byte(parseTextOrientation), "Vertical-Sideways", "parseTextOrientation: unsupported text orientation 'Vertical-Sideways'"},
    {byte(parseTextWrapMode), "words", "parseTextWrapMode: unsupported text wrap mode 'words'"},
    {byte(parseTextBoxSizeMode), "min", "parseTextBoxSizeMode: unsupported text box size mode 'min'"},
    {byte(parseAxisTitlePosition), "middle", "parseAxisTitlePosition: unsupported axis title position 'middle'"},
    {byte(parseLegendPlacement), "left", "parseLegendPlacement: unsupported legend placement 'left'"},
    {byte(parseFigureTitlePlacement), "top", "parseFigureTitlePlacement: unsupported figure title placement 'top'"},
    {byte(parseHistogramValueMode), "Cumulative.Count", "parseHistogramValueMode: unsupported histogram value mode 'Cumulative.Count'"},
};

}  // namespace

TEST(Enums, ParseOperationsAcceptTheirSpellings) {
  // SCOPED_TRACE names the parser and the text, so a failing row can be found among many rows that
  // share a parser.
  for (const auto& c : kAccepted) {
    SCOPED_TRACE(std::string(c.name) + " '" + c.text + "'");
    EXPECT_EQ(c.parse(c.text), c.expected);
  }
}

// Only std::invalid_argument is caught. Any other exception escapes and fails the test, and a
// parse that returns instead of throwing is reported through ADD_FAILURE.
TEST(Enums, ParseOperationsRejectWithTheTextAsGiven) {
  for (const auto& c : kRejected) {
    SCOPED_TRACE(c.message);
    try {
      c.parse(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Enums, NamesOfStoredValues) {
  EXPECT_STREQ(fontStyleName(FontStyle::normal), "normal");
  EXPECT_STREQ(fontStyleName(FontStyle::italic), "italic");
  EXPECT_STREQ(fontStyleName(FontStyle::oblique), "oblique");
  // 7 is outside the 0 to 2 that kAccepted shows for font styles, and the name falls back to
  // "normal".
  EXPECT_STREQ(fontStyleName(static_cast<FontStyle>(7)), "normal");
  EXPECT_STREQ(fieldTypeName(FieldType::number), "number");
  EXPECT_STREQ(fieldTypeName(FieldType::string), "string");
  EXPECT_STREQ(fieldTypeName(FieldType::boolean), "boolean");
  EXPECT_STREQ(fieldTypeName(FieldType::datetime), "datetime");
  // An out-of-range field type gets "unknown" rather than falling back to one of its named values.
  EXPECT_STREQ(fieldTypeName(static_cast<FieldType>(4)), "unknown");
}
