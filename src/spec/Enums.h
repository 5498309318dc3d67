#pragma once
// Enumerations of the typed plot description and their text parsers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Tarquell {

enum class FontStyle : std::uint8_t { normal = 0, italic = 1, oblique = 2 };
enum class TextOrientation : std::uint8_t { horizontal = 0, verticalClockwise = 1, verticalCounterClockwise = 2 };
enum class TextWrapMode : std::uint8_t { none = 0, word = 1, character = 2 };
// `autoSize` stands for the template text "auto" (a C++ keyword).
enum class TextBoxSizeMode : std::uint8_t { autoSize = 0, fixed = 1, max = 2 };
enum class AxisTitlePosition : std::uint8_t { start = 0, center = 1, end = 2 };
enum class LegendPlacement : std::uint8_t { top = 0, center = 1, bottom = 2 };
enum class FigureTitlePlacement : std::uint8_t { left = 0, center = 1, right = 2 };
enum class HistogramValueMode : std::uint8_t {
  count = 0, normalized = 1, density = 2, cumulativeCount = 3, cumulativeNormalized = 4
};
enum class AxisRole : std::uint8_t { none = 0, primary = 1, secondary = 2 };
enum class HistogramDataAxis : std::uint8_t { x = 0, y = 1 };
enum class FieldType : std::uint8_t { number = 0, string = 1, boolean = 2, datetime = 3 };
// How an axis places its ticks: evenly along the axis, at round steps, or at listed values.
enum class TickMode : std::uint8_t { uniform = 0, nice = 1, values = 2 };
// What a histogram's bins span: the data's extent or the data axis's min and max.
enum class HistogramBinRange : std::uint8_t { data = 0, axis = 1 };

// Continuous colour maps: five perceptually uniform ramps, two sequential and one diverging.
enum class ColorScheme : std::uint8_t {
  viridis = 0, magma = 1, inferno = 2, plasma = 3, cividis = 4, greys = 5, blues = 6, rdbu = 7
};
// How values are spread over a colour ramp.
enum class ColorScaleKind : std::uint8_t { linear = 0, log = 1 };

// Each throws std::invalid_argument "<operation>: unsupported ... '<text>'" quoting the text as given.
FontStyle parseFontStyle(std::string_view text);
TextOrientation parseTextOrientation(std::string_view text);
TextWrapMode parseTextWrapMode(std::string_view text);
TextBoxSizeMode parseTextBoxSizeMode(std::string_view text);
AxisTitlePosition parseAxisTitlePosition(std::string_view text);
LegendPlacement parseLegendPlacement(std::string_view text);
FigureTitlePlacement parseFigureTitlePlacement(std::string_view text);
HistogramValueMode parseHistogramValueMode(std::string_view text);
ColorScheme parseColorScheme(std::string_view text);
ColorScaleKind parseColorScaleKind(std::string_view text);

// How a parser compares a template text with its spellings.
enum class TextFolding : std::uint8_t {
  lowerCase,   // A-Z lower-cased, nothing else
  separators,  // A-Z lower-cased, spaces, hyphens and underscores dropped
  trimLower,   // the format's white space trimmed at both ends, then A-Z lower-cased
  exact,       // byte for byte
};

// The texts one parser accepts, for describing the format (the template schema). `name` is the
// "<name>" of its "unsupported <name> '<text>'" message.
struct EnumVocabulary {
  std::string_view name;
  TextFolding folding;
  bool emptyMeansDefault;  // the text that folds to nothing gives the default instead of an error
  std::span<const std::string_view> spellings;
};

// The vocabularies of the parse operations above, in their order.
std::span<const EnumVocabulary> enumVocabularies();

const char* fontStyleName(FontStyle style);  // "normal" for unknown values
const char* fieldTypeName(FieldType type);   // "unknown" for unknown values

}  // namespace Tarquell
