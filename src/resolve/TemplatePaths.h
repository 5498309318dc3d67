#pragma once
// Template paths and quoting as every resolution message writes them.
#include <cstdint>
#include <string>
#include <string_view>

#include "template/MessageText.h"

namespace Tarquell {

inline std::string inQuotes(std::string_view text) { return quotedForMessage(text); }

// "panels[<p>].layers[<l>]"
inline std::string layerPathFor(std::uint32_t panelIndex, std::uint32_t layerIndex) {
  return "panels[" + std::to_string(panelIndex) + "].layers[" + std::to_string(layerIndex) + "]";
}

}  // namespace Tarquell
