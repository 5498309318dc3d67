/*
 * Trims the format's white space from both ends of a view and lower-cases A to Z only, so bytes of
 * 0x80 and above pass through unchanged.
 */
#include "spec/TextNormalize.h"

namespace Tarquell {

std::string_view trimSpace(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isFormatSpace(text[begin])) ++begin;
  while (end > begin && isFormatSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

std::string trimLower(std::string_view text) { return lowerAscii(trimSpace(text)); }

}  // namespace Tarquell
