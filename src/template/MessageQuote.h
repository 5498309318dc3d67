#pragma once
// Quoting user-given names in messages without copying megabytes into them.
#include <string>
#include <string_view>

namespace Tarquell {

inline constexpr std::size_t kMaxQuotedNameBytes = 200;

// "'text'", or the first kMaxQuotedNameBytes bytes (never cutting a UTF-8 sequence) and "...".
std::string quoteCut(std::string_view text);

}  // namespace Tarquell
