/*
 * Quotes a name for an error message, cutting one longer than kMaxQuotedNameBytes back to a UTF-8
 * character start.
 */
#include "template/MessageQuote.h"

namespace Tarquell {

std::string quoteCut(std::string_view text) {
  if (text.size() <= kMaxQuotedNameBytes) return "'" + std::string(text) + "'";
  std::size_t end = kMaxQuotedNameBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // back to a character start
  return "'" + std::string(text.substr(0, end)) + "...'";
}

}  // namespace Tarquell
