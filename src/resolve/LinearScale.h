#pragma once
// Linear axes: the domain from the data with padding (widened to round steps for "nice" ticks),
// placement, evenly spaced or round ticks, and their labels.
#include <string>
#include <string_view>

#include "resolve/AxisDomain.h"
#include "resolve/AxisTicks.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

inline double linearFraction(double value, const AxisDomain& d) {
  const double span = d.max - d.min;
  return span == 0.0 ? 0.5 : (value - d.min) / span;
}

AxisDomain linearDataDomain(const AxisSpec& axis, const DataExtent& extent, const std::string& axisPath);
// Counts start at 0 unless the axis fixes its min.
AxisDomain linearDerivedDomain(const AxisSpec& axis, const DerivedExtent& extent, const std::string& axisPath);

// Ticks for the "uniform" and "nice" modes ("values" is shared by every kind).
AxisTicks linearTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool withMinor);
std::string linearTickLabel(const AxisSpec& axis, const AxisTicks& ticks, std::size_t i, std::string_view axisPath);

}  // namespace Tarquell
