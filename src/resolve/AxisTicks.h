#pragma once
// Where an axis puts its ticks and what their labels read, for every tick mode and scale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/AxisDomain.h"
#include "resolve/NiceTicks.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct AxisTicks {
  std::vector<float> major;    // offsets from the axis start, ascending
  std::vector<double> values;  // the value shown at each major offset
  std::vector<float> minor;    // ascending
  std::optional<NiceStep> niceStep;  // set when the labels round to a nice step
};

// Evenly spaced ticks (today's rule) unless the axis asks for round steps, listed values or a
// log scale. Minor ticks only when `withMinor`.
AxisTicks axisTicks(const AxisSpec& axis, AxisDomain domain, float length, bool withMinor);

// The label text of major tick i.
std::string tickLabelText(const AxisSpec& axis, const AxisTicks& ticks, std::size_t i, std::string_view axisPath);

// Upper bound of the major ticks the axis can make, for the tick limits.
std::uint64_t majorTickBound(const AxisSpec& axis);

bool isLogScale(const AxisSpec& axis);

}  // namespace Tarquell
