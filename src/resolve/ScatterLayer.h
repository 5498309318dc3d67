/*
 * Declares the per-row helpers that scatter and text layers use to place and colour marks: mapping
 * data values to pixels, blending colours and jittering rows. `resolveScatterLayer` turns a bound
 * scatter layer into a resolved layer inside a panel's data rectangle.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "bind/BoundIR.h"
#include "resolve/AxisDomain.h"
#include "resolve/PlotIR.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

float mapToPixel(double value, AxisDomain domain, float origin, float length, bool flip);

// mapToPixel on an axis that places linearly; in the header so that row loops inline it.
inline float pixelOf(double value, AxisDomain domain, float origin, float length, bool flip) {
  const double span = domain.max - domain.min;
  // With a zero span every value lands at the middle of the axis. For example, domain [0,10],
  // origin 100 and length 200 put 2.5 at 150, or at 250 when flipped, and put any value at 200
  // when min equals max.
  const double f = span == 0.0 ? 0.5 : (value - domain.min) / span;
  const double g = flip ? 1.0 - f : f;
  return static_cast<float>(static_cast<double>(length) * g) + origin;
}
Rgba interpolateColor(Rgba from, Rgba to, double t);
float jitterOffset(std::uint32_t row, std::uint32_t stream, float amount);

ResolvedLayer resolveScatterLayer(const LayerSpec& layer, const BoundLayer& bound, std::uint32_t panelIndex,
                                  std::uint32_t layerIndex, const ScatterBinding& binding,
                                  const std::vector<BoundDataset>& datasets, AxisDomain xDomain, AxisDomain yDomain,
                                  const RectF& dataRect, const AxisSpec& xAxis, const AxisSpec& yAxis);

}  // namespace Tarquell
