/*
 * Turns template strings into the compiler's enumerations by matching them against fixed spelling
 * tables. Each parser folds the text with trimLower, walks the vocabulary's spellings in order,
 * and returns the value at the same index in a parallel value array. A static_assert keeps each
 * pair of arrays the same length. Text that matches no spelling, including the empty text, throws
 * a compile error naming the vocabulary, the text and the template path. The vocabularies are also
 * exposed as one list through compilerEnumVocabularies.
 */
#include "spec/TemplateEnumParsers.h"

#include <iterator>
#include <string>

#include "spec/TemplateReaders.h"
#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

// "<what> '<text>' at '<path>'", quoting the text as written.
[[noreturn]] void throwUnsupported(std::string_view what, std::string_view text, std::string_view path,
                                   std::string_view suffix = {}) {
  std::string message("unsupported ");
  // Only the text goes through shortenedForMessage; the path and suffix go into the message whole.
  message.append(what).append(" '").append(shortenedForMessage(text)).append("' at '").append(path).append("'").append(suffix);
  throwCompileError(message);
}

// "null" is a spelling here, so the text null (a string, not JSON null) maps to AxisRole::none.
constexpr std::string_view kAxisRoles[] = {"primary", "secondary", "null"};
constexpr AxisRole kAxisRoleValues[] = {AxisRole::primary, AxisRole::secondary, AxisRole::none};
constexpr std::string_view kDataAxes[] = {"x", "y"};
constexpr HistogramDataAxis kDataAxisValues[] = {HistogramDataAxis::x, HistogramDataAxis::y};
// Several spellings share one value: for example "  Integer " folds to "integer", which sits at
// index 3 and gives FieldType::number.
constexpr std::string_view kFieldTypes[] = {"number", "numeric", "int",    "integer", "float",
                                            "double", "string",  "text",   "bool",    "boolean", "datetime"};
constexpr FieldType kFieldTypeValues[] = {FieldType::number, FieldType::number, FieldType::number, FieldType::number,
                                          FieldType::number, FieldType::number, FieldType::string, FieldType::string,
                                          FieldType::boolean, FieldType::boolean, FieldType::datetime};

constexpr std::string_view kTickModes[] = {"uniform", "nice", "values"};
constexpr TickMode kTickModeValues[] = {TickMode::uniform, TickMode::nice, TickMode::values};

constexpr std::string_view kBinRanges[] = {"data", "axis"};
constexpr HistogramBinRange kBinRangeValues[] = {HistogramBinRange::data, HistogramBinRange::axis};
// Theme spellings have no value array, and no parser in this file uses them.
constexpr std::string_view kThemes[] = {"default", "clean"};

static_assert(std::size(kBinRanges) == std::size(kBinRangeValues));
static_assert(std::size(kAxisRoles) == std::size(kAxisRoleValues));
static_assert(std::size(kTickModes) == std::size(kTickModeValues));
static_assert(std::size(kDataAxes) == std::size(kDataAxisValues));
static_assert(std::size(kFieldTypes) == std::size(kFieldTypeValues));

constexpr EnumVocabulary kAxisRoleVocabulary{"axis role", TextFolding::trimLower, false, kAxisRoles};
constexpr EnumVocabulary kDataAxisVocabulary{"histogram data axis", TextFolding::trimLower, false, kDataAxes};
constexpr EnumVocabulary kFieldTypeVocabulary{"dataset field type", TextFolding::trimLower, false, kFieldTypes};
constexpr EnumVocabulary kTickModeVocabulary{"tick mode", TextFolding::trimLower, false, kTickModes};
constexpr EnumVocabulary kBinRangeVocabulary{"histogram bin range", TextFolding::trimLower, false, kBinRanges};
// Themes are looked up in the template document; the vocabulary describes them.
constexpr EnumVocabulary kThemeVocabulary{"theme", TextFolding::trimLower, false, kThemes};

// The value at the position of the first spelling equal to the trimmed, lower-cased text.
template <typename E, std::size_t N>
E lookUpAt(std::string_view text, std::string_view path, const EnumVocabulary& vocabulary, const E (&values)[N],
           std::string_view suffix = {}) {
  // Folded once before the loop. The comparisons are exact, so a spelling must already be trimmed
  // and lower-case to ever match.
  const std::string t = trimLower(text);
  for (std::size_t i = 0; i < N; ++i) {
    // i runs up to the value array's length, so each vocabulary's spellings must be at least as
    // long; the static_asserts check this for every pair.
    if (t == vocabulary.spellings[i]) return values[i];
  }
  // throwUnsupported never returns, so no value is needed after the loop. The error quotes the
  // text as given, before folding.
  throwUnsupported(vocabulary.name, text, path, suffix);
}

}  // namespace

AxisRole parseAxisRoleAt(std::string_view text, std::string_view path) {
  return lookUpAt(text, path, kAxisRoleVocabulary, kAxisRoleValues);
}

HistogramDataAxis parseHistogramDataAxisAt(std::string_view text, std::string_view path) {
  // The only parser whose error adds a hint listing the accepted spellings.
  return lookUpAt(text, path, kDataAxisVocabulary, kDataAxisValues, " (expected 'x' or 'y')");
}

FieldType parseFieldTypeAt(std::string_view text, std::string_view path) {
  return lookUpAt(text, path, kFieldTypeVocabulary, kFieldTypeValues);
}

std::span<const EnumVocabulary> compilerEnumVocabularies() {
  // static, so the returned span stays valid after the call; the order here is the order callers
  // see.
  static constexpr EnumVocabulary vocabularies[] = {kAxisRoleVocabulary, kDataAxisVocabulary, kFieldTypeVocabulary,
                                                     kTickModeVocabulary, kBinRangeVocabulary, kThemeVocabulary};
  return vocabularies;
}

HistogramBinRange parseHistogramBinRangeAt(std::string_view text, std::string_view path) {
  return lookUpAt(text, path, kBinRangeVocabulary, kBinRangeValues);
}

TickMode parseTickModeAt(std::string_view text, std::string_view path) {
  return lookUpAt(text, path, kTickModeVocabulary, kTickModeValues);
}

}  // namespace Tarquell
