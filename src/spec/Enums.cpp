#include "spec/Enums.h"

#include <stdexcept>

#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

// Lower-cases A-Z and drops every space, hyphen and underscore, so "Vertical-Clockwise",
// "vertical_clockwise" and "VERTICAL CLOCKWISE" compare equal. Other characters stay.
std::string foldSeparators(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(lowerAscii(c));
  }
  return out;
}

template <typename E>
struct Spelling {
  std::string_view text;
  E value;
};

// `folded` is already normalised; `original` is quoted in the message as the template gave it.
template <typename E, std::size_t N>
E lookUp(std::string_view folded, std::string_view original, E emptyValue, const Spelling<E> (&spellings)[N],
         const char* messagePrefix) {
  if (folded.empty()) return emptyValue;
  for (const auto& s : spellings) {
    if (folded == s.text) return s.value;
  }
  std::string message(messagePrefix);
  message.append(shortenedForMessage(original)).push_back('\'');
  throw std::invalid_argument(message);
}

}  // namespace

FontStyle parseFontStyle(std::string_view text) {
  // Only case is folded here: font style texts are matched against registered fonts, where
  // "ob lique" is not a style.
  static constexpr Spelling<FontStyle> spellings[] = {
      {"normal", FontStyle::normal}, {"italic", FontStyle::italic}, {"oblique", FontStyle::oblique}};
  return lookUp(lowerAscii(text), text, FontStyle::normal, spellings, "parseFontStyle: unsupported font style '");
}

TextOrientation parseTextOrientation(std::string_view text) {
  static constexpr Spelling<TextOrientation> spellings[] = {
      {"horizontal", TextOrientation::horizontal},
      {"verticalclockwise", TextOrientation::verticalClockwise},
      {"verticalcounterclockwise", TextOrientation::verticalCounterClockwise}};
  return lookUp(foldSeparators(text), text, TextOrientation::horizontal, spellings,
                "parseTextOrientation: unsupported text orientation '");
}

TextWrapMode parseTextWrapMode(std::string_view text) {
  static constexpr Spelling<TextWrapMode> spellings[] = {
      {"none", TextWrapMode::none}, {"word", TextWrapMode::word}, {"character", TextWrapMode::character}};
  return lookUp(foldSeparators(text), text, TextWrapMode::none, spellings,
                "parseTextWrapMode: unsupported text wrap mode '");
}

TextBoxSizeMode parseTextBoxSizeMode(std::string_view text) {
  static constexpr Spelling<TextBoxSizeMode> spellings[] = {
      {"auto", TextBoxSizeMode::autoSize}, {"fixed", TextBoxSizeMode::fixed}, {"max", TextBoxSizeMode::max}};
  return lookUp(foldSeparators(text), text, TextBoxSizeMode::autoSize, spellings,
                "parseTextBoxSizeMode: unsupported text box size mode '");
}

AxisTitlePosition parseAxisTitlePosition(std::string_view text) {
  static constexpr Spelling<AxisTitlePosition> spellings[] = {{"start", AxisTitlePosition::start},
                                                              {"center", AxisTitlePosition::center},
                                                              {"end", AxisTitlePosition::end}};
  return lookUp(foldSeparators(text), text, AxisTitlePosition::center, spellings,
                "parseAxisTitlePosition: unsupported axis title position '");
}

LegendPlacement parseLegendPlacement(std::string_view text) {
  static constexpr Spelling<LegendPlacement> spellings[] = {{"top", LegendPlacement::top},
                                                            {"center", LegendPlacement::center},
                                                            {"middle", LegendPlacement::center},
                                                            {"bottom", LegendPlacement::bottom}};
  return lookUp(foldSeparators(text), text, LegendPlacement::top, spellings,
                "parseLegendPlacement: unsupported legend placement '");
}

FigureTitlePlacement parseFigureTitlePlacement(std::string_view text) {
  static constexpr Spelling<FigureTitlePlacement> spellings[] = {
      {"left", FigureTitlePlacement::left},     {"start", FigureTitlePlacement::left},
      {"center", FigureTitlePlacement::center}, {"middle", FigureTitlePlacement::center},
      {"right", FigureTitlePlacement::right},   {"end", FigureTitlePlacement::right}};
  return lookUp(foldSeparators(text), text, FigureTitlePlacement::center, spellings,
                "parseFigureTitlePlacement: unsupported figure title placement '");
}

HistogramValueMode parseHistogramValueMode(std::string_view text) {
  static constexpr Spelling<HistogramValueMode> spellings[] = {
      {"count", HistogramValueMode::count},
      {"normalized", HistogramValueMode::normalized},
      {"normalised", HistogramValueMode::normalized},
      {"density", HistogramValueMode::density},
      {"cumulativecount", HistogramValueMode::cumulativeCount},
      {"cumulativenormalized", HistogramValueMode::cumulativeNormalized},
      {"cumulativenormalised", HistogramValueMode::cumulativeNormalized}};
  return lookUp(foldSeparators(text), text, HistogramValueMode::count, spellings,
                "parseHistogramValueMode: unsupported histogram value mode '");
}

const char* fontStyleName(FontStyle style) {
  switch (style) {
    case FontStyle::italic: return "italic";
    case FontStyle::oblique: return "oblique";
    default: return "normal";
  }
}

const char* fieldTypeName(FieldType type) {
  switch (type) {
    case FieldType::number: return "number";
    case FieldType::string: return "string";
    case FieldType::boolean: return "boolean";
    default: return "unknown";
  }
}

}  // namespace Tarquell
