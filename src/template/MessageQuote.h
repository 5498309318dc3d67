#pragma once
// Quoting user-given names in messages without copying megabytes into them.
#include <string>
#include <string_view>

#include "template/MessageText.h"

namespace Tarquell {

// "'text'", or the first kMaxQuotedBytes bytes (never cutting a UTF-8 sequence) and "...":
// quotedForMessage, for the callers that link the template library.
std::string quoteCut(std::string_view text);

}  // namespace Tarquell
