#pragma once
// Template paths and quoting as every resolution message writes them.
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarquell {

inline std::string inQuotes(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('\'');
  out.append(text);
  out.push_back('\'');
  return out;
}

// "panels[<p>].layers[<l>]"
inline std::string layerPathFor(std::uint32_t panelIndex, std::uint32_t layerIndex) {
  return "panels[" + std::to_string(panelIndex) + "].layers[" + std::to_string(layerIndex) + "]";
}

}  // namespace Tarquell
