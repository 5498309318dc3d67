#include "template/MessageQuote.h"

namespace Tarquell {

std::string quoteCut(std::string_view text) { return quotedForMessage(text); }

}  // namespace Tarquell
