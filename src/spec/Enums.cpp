/*
 * Turns template words into enum values using one constant table per parse function. Each table
 * holds its spellings (already folded), its folding rule, the value for text that folds to
 * nothing, and the name used in its error message. lookUp folds the input, scans the table in
 * order and throws std::invalid_argument when nothing matches. The same tables feed
 * enumVocabularies, so the spellings the parsers accept and the spellings the format description
 * lists come from one source. fontStyleName and fieldTypeName go the other way, from an enum value
 * to its text.
 */
#include "spec/Enums.h"

#include <array>
#include <iterator>
#include <stdexcept>

#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

// Lower-cases A-Z and drops every space, hyphen and underscore, so "Vertical-Clockwise",
// "vertical_clockwise" and "VERTICAL CLOCKWISE" compare equal. Other characters stay.
std::string foldSeparators(std::string_view text) {
  // The folded text is never longer than the input, so one reservation covers it.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(lowerAscii(c));
  }
  return out;
}

// One accepted text and its value. The text must already be in folded form, because lookUp
// compares the folded input against it unchanged; "verticalclockwise" has no separators for this
// reason.
template <typename E>
struct Spelling {
  std::string_view text;
  E value;
};

// One parse operation's table: its spellings (already folded) and the name its message uses.
template <typename E, std::size_t N>
struct Vocabulary {
  std::string_view operation;  // "parseLegendPlacement"
  std::string_view name;       // "legend placement"
  // lookUp treats lowerCase specially and folds every other value with foldSeparators.
  TextFolding folding;
  // Returned when the input folds to nothing. Under separators folding, "" and " -_" both give
  // this default. Under lowerCase folding, "  " stays two spaces and throws.
  E emptyValue;
  Spelling<E> spellings[N];
};

// Scans linearly and the first match wins, so aliases (several texts for one value) are fine. For
// example, parseLegendPlacement("Left") folds to "left", matches none of top, center, middle or
// bottom, and throws.
template <typename E, std::size_t N>
E lookUp(std::string_view text, const Vocabulary<E, N>& vocabulary) {
  const std::string folded =
      vocabulary.folding == TextFolding::lowerCase ? lowerAscii(text) : foldSeparators(text);
  // The check comes after folding, so input made only of separators counts as empty.
  if (folded.empty()) return vocabulary.emptyValue;
  for (const auto& s : vocabulary.spellings) {
    if (folded == s.text) return s.value;
  }
  // The message quotes the caller's text through shortenedForMessage, not the folded form.
  std::string message(vocabulary.operation);
  message.append(": unsupported ").append(vocabulary.name).append(" '");
  message.append(shortenedForMessage(text)).push_back('\'');
  throw std::invalid_argument(message);
}

// Only case is folded for font styles: they are matched against registered fonts, where
// "ob lique" is not a style.
constexpr Vocabulary<FontStyle, 3> kFontStyles{
    "parseFontStyle", "font style", TextFolding::lowerCase, FontStyle::normal,
    {{"normal", FontStyle::normal}, {"italic", FontStyle::italic}, {"oblique", FontStyle::oblique}}};

constexpr Vocabulary<TextOrientation, 3> kTextOrientations{
    "parseTextOrientation", "text orientation", TextFolding::separators, TextOrientation::horizontal,
    {{"horizontal", TextOrientation::horizontal},
     {"verticalclockwise", TextOrientation::verticalClockwise},
     {"verticalcounterclockwise", TextOrientation::verticalCounterClockwise}}};

constexpr Vocabulary<TextWrapMode, 3> kTextWrapModes{
    "parseTextWrapMode", "text wrap mode", TextFolding::separators, TextWrapMode::none,
    {{"none", TextWrapMode::none}, {"word", TextWrapMode::word}, {"character", TextWrapMode::character}}};

constexpr Vocabulary<TextBoxSizeMode, 3> kTextBoxSizeModes{
    "parseTextBoxSizeMode", "text box size mode", TextFolding::separators, TextBoxSizeMode::autoSize,
    {{"auto", TextBoxSizeMode::autoSize}, {"fixed", TextBoxSizeMode::fixed}, {"max", TextBoxSizeMode::max}}};

constexpr Vocabulary<AxisTitlePosition, 3> kAxisTitlePositions{
    "parseAxisTitlePosition", "axis title position", TextFolding::separators, AxisTitlePosition::center,
    {{"start", AxisTitlePosition::start}, {"center", AxisTitlePosition::center}, {"end", AxisTitlePosition::end}}};

// "middle" is an alias of center, so this table lists four texts for three values.
constexpr Vocabulary<LegendPlacement, 4> kLegendPlacements{
    "parseLegendPlacement", "legend placement", TextFolding::separators, LegendPlacement::top,
    {{"top", LegendPlacement::top},
     {"center", LegendPlacement::center},
     {"middle", LegendPlacement::center},
     {"bottom", LegendPlacement::bottom}}};

// "start" and "end" are aliases of left and right, giving six texts for three values.
constexpr Vocabulary<FigureTitlePlacement, 6> kFigureTitlePlacements{
    "parseFigureTitlePlacement", "figure title placement", TextFolding::separators, FigureTitlePlacement::center,
    {{"left", FigureTitlePlacement::left},
     {"start", FigureTitlePlacement::left},
     {"center", FigureTitlePlacement::center},
     {"middle", FigureTitlePlacement::center},
     {"right", FigureTitlePlacement::right},
     {"end", FigureTitlePlacement::right}}};

// Both spellings, "normalized" and "normalised", are accepted. Separators folding turns
// "cumulative-count" or "Cumulative_Count" into "cumulativecount".
constexpr Vocabulary<HistogramValueMode, 7> kHistogramValueModes{
    "parseHistogramValueMode", "histogram value mode", TextFolding::separators, HistogramValueMode::count,
    {{"count", HistogramValueMode::count},
     {"normalized", HistogramValueMode::normalized},
     {"normalised", HistogramValueMode::normalized},
     {"density", HistogramValueMode::density},
     {"cumulativecount", HistogramValueMode::cumulativeCount},
     {"cumulativenormalized", HistogramValueMode::cumulativeNormalized},
     {"cumulativenormalised", HistogramValueMode::cumulativeNormalized}}};

// "grays" is an alias of greys. Folding turns "RdBu" or "rd-bu" into "rdbu".
constexpr Vocabulary<ColorScheme, 9> kColorSchemes{
    "parseColorScheme", "color scheme", TextFolding::separators, ColorScheme::viridis,
    {{"viridis", ColorScheme::viridis},
     {"magma", ColorScheme::magma},
     {"inferno", ColorScheme::inferno},
     {"plasma", ColorScheme::plasma},
     {"cividis", ColorScheme::cividis},
     {"greys", ColorScheme::greys},
     {"grays", ColorScheme::greys},
     {"blues", ColorScheme::blues},
     {"rdbu", ColorScheme::rdbu}}};

constexpr Vocabulary<ColorScaleKind, 2> kColorScaleKinds{
    "parseColorScaleKind", "color scale", TextFolding::separators, ColorScaleKind::linear,
    {{"linear", ColorScaleKind::linear}, {"log", ColorScaleKind::log}}};

// The spelling texts of a vocabulary, kept beside it for describing the format.
template <const auto& V>
constexpr auto spellingTexts() {
  // std::size on the table's array yields N, so the array length always follows the table, aliases
  // included, in table order.
  std::array<std::string_view, std::size(V.spellings)> texts{};
  for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = V.spellings[i].text;
  return texts;
}

template <const auto& V>
constexpr EnumVocabulary describe(const std::array<std::string_view, std::size(V.spellings)>& texts) {
  return EnumVocabulary{V.name, V.folding, true, texts};
}

// These namespace-scope arrays are that storage; the spans in enumVocabularies point into them for
// the whole run.
constexpr auto kFontStyleTexts = spellingTexts<kFontStyles>();
constexpr auto kTextOrientationTexts = spellingTexts<kTextOrientations>();
constexpr auto kTextWrapModeTexts = spellingTexts<kTextWrapModes>();
constexpr auto kTextBoxSizeModeTexts = spellingTexts<kTextBoxSizeModes>();
constexpr auto kAxisTitlePositionTexts = spellingTexts<kAxisTitlePositions>();
constexpr auto kLegendPlacementTexts = spellingTexts<kLegendPlacements>();
constexpr auto kFigureTitlePlacementTexts = spellingTexts<kFigureTitlePlacements>();
constexpr auto kHistogramValueModeTexts = spellingTexts<kHistogramValueModes>();
constexpr auto kColorSchemeTexts = spellingTexts<kColorSchemes>();
constexpr auto kColorScaleKindTexts = spellingTexts<kColorScaleKinds>();

}  // namespace

// Each parser is lookUp over its own table.
FontStyle parseFontStyle(std::string_view text) { return lookUp(text, kFontStyles); }
TextOrientation parseTextOrientation(std::string_view text) { return lookUp(text, kTextOrientations); }
TextWrapMode parseTextWrapMode(std::string_view text) { return lookUp(text, kTextWrapModes); }
TextBoxSizeMode parseTextBoxSizeMode(std::string_view text) { return lookUp(text, kTextBoxSizeModes); }
AxisTitlePosition parseAxisTitlePosition(std::string_view text) { return lookUp(text, kAxisTitlePositions); }
LegendPlacement parseLegendPlacement(std::string_view text) { return lookUp(text, kLegendPlacements); }
FigureTitlePlacement parseFigureTitlePlacement(std::string_view text) { return lookUp(text, kFigureTitlePlacements); }
HistogramValueMode parseHistogramValueMode(std::string_view text) { return lookUp(text, kHistogramValueModes); }
ColorScheme parseColorScheme(std::string_view text) { return lookUp(text, kColorSchemes); }
ColorScaleKind parseColorScaleKind(std::string_view text) { return lookUp(text, kColorScaleKinds); }

std::span<const EnumVocabulary> enumVocabularies() {
  // Listed in the same order as the parse functions. The static array lives for the program, so
  // the returned span never dangles.
  static constexpr EnumVocabulary vocabularies[] = {
      describe<kFontStyles>(kFontStyleTexts),
      describe<kTextOrientations>(kTextOrientationTexts),
      describe<kTextWrapModes>(kTextWrapModeTexts),
      describe<kTextBoxSizeModes>(kTextBoxSizeModeTexts),
      describe<kAxisTitlePositions>(kAxisTitlePositionTexts),
      describe<kLegendPlacements>(kLegendPlacementTexts),
      describe<kFigureTitlePlacements>(kFigureTitlePlacementTexts),
      describe<kHistogramValueModes>(kHistogramValueModeTexts),
      describe<kColorSchemes>(kColorSchemeTexts),
      describe<kColorScaleKinds>(kColorScaleKindTexts),
  };
  return vocabularies;
}

// The default branch covers normal and any value outside the enum.
const char* fontStyleName(FontStyle style) {
  switch (style) {
    case FontStyle::italic: return "italic";
    case FontStyle::oblique: return "oblique";
    default: return "normal";
  }
}

// The default branch covers any value outside the four enumerators.
const char* fieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::number: return "number";
    case FieldType::string: return "string";
    case FieldType::boolean: return "boolean";
    case FieldType::datetime: return "datetime";
    default: return "unknown";
  }
}

}  // namespace Tarquell
