#pragma once
// Text normalisation shared by every comparison of template texts.
#include <string>
#include <string_view>

namespace Tarquell {

// The white space set of the format: space, \t, \n, \v, \f, \r.
constexpr bool isFormatSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string_view trimSpace(std::string_view text);
std::string lowerAscii(std::string_view text);
// Trim the white space set at both ends, then lower-case A-Z only.
std::string trimLower(std::string_view text);

}  // namespace Tarquell
