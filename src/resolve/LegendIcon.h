#pragma once
// How a legend element pictures a layer: a marker, a sample of its line or a swatch of its fill.
#include <cstdint>
#include <vector>

#include "scene/DrawRecords.h"
#include "scene/Geometry.h"

namespace Tarquell {

enum class LegendIconKind : std::uint8_t { marker = 0, line = 1, swatch = 2 };

struct LegendIcon {
  LegendIconKind kind = LegendIconKind::marker;
  MarkerShape shape = MarkerShape::square;  // marker only
  Rgba fill;                                // marker and swatch
  Rgba stroke;                              // line colour, or the outline of a marker or swatch
  float strokeWidth = 0.0f;
  float size = 0.0f;                        // marker size in pixels
  std::vector<float> dash;                  // line only: on/off lengths, empty for solid
};

}  // namespace Tarquell
