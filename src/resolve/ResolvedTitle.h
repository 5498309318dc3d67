#pragma once
#include <optional>

#include "scene/TextElement.h"

namespace Tarquell {

// A figure or panel title and the height it reserves at the top of its area (0 when absent).
struct ResolvedTitle {
  std::optional<TextElement> element;
  float height = 0.0f;
};

}  // namespace Tarquell
