#pragma once
// Enumerations that the compiler parses itself. Unlike the parse operations of Enums.h they
// trim white space at both ends and lower-case, reject the empty text, and throw
// std::runtime_error naming the template path.
#include <span>
#include <string_view>

#include "spec/Enums.h"

namespace Tarquell {

AxisRole parseAxisRoleAt(std::string_view text, std::string_view path);
HistogramDataAxis parseHistogramDataAxisAt(std::string_view text, std::string_view path);
FieldType parseFieldTypeAt(std::string_view text, std::string_view path);
TickMode parseTickModeAt(std::string_view text, std::string_view path);
HistogramBinRange parseHistogramBinRangeAt(std::string_view text, std::string_view path);

// The vocabularies of the parsers above (TextFolding::trimLower, the empty text refused).
std::span<const EnumVocabulary> compilerEnumVocabularies();

}  // namespace Tarquell
