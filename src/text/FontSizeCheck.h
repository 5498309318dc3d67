#pragma once
// The font size check shared by layout and glyph rasterisation.
#include <cmath>
#include <stdexcept>
#include <string>

namespace Tarquell {

// `operation` names the caller in the message ("StbTextEngine::layoutText").
inline void checkFontSize(float fontSizePx, const char* operation) {
  // NaN is not positive either.
  if (!(fontSizePx > 0.0f)) throw std::invalid_argument(std::string(operation) + ": fontSizePx must be positive");
  // An infinite size would make every position infinite or NaN.
  if (std::isinf(fontSizePx)) throw std::invalid_argument(std::string(operation) + ": fontSizePx must be finite");
}

}  // namespace Tarquell
