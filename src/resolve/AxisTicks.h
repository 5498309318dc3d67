#pragma once
// Where an axis puts its ticks and what their labels read: one dispatch over the scale kinds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/AxisDomain.h"
#include "resolve/NiceTicks.h"
#include "resolve/TimeInstant.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct AxisTicks {
  std::vector<float> major;    // offsets from the axis start, ascending
  std::vector<double> values;  // the value shown at each major offset
  std::vector<float> minor;    // ascending
  std::optional<NiceStep> niceStep;  // set when the labels round to a nice step
  std::vector<std::string> labels;   // set when the scale makes all labels at once
  std::vector<TimeInstant> instants;  // time axes: the instant of each major tick
};

// Listed values ("values" mode) for every kind; otherwise the kind's own rule. Minor ticks only
// when `withMinor`.
AxisTicks axisTicks(const AxisSpec& axis, AxisDomain domain, float length, bool withMinor, std::string_view axisPath);

// The label text of major tick i.
std::string tickLabelText(const AxisSpec& axis, const AxisTicks& ticks, std::size_t i, std::string_view axisPath);

// Upper bound of the major ticks the axis can make, for the tick limits.
std::uint64_t majorTickBound(const AxisSpec& axis);

// Offsets of ascending values, reordered so that they ascend along the axis whatever `invert` says
// (the values are reversed with them).
std::vector<float> tickOffsets(std::vector<double>& values, const AxisDomain& d, float length, bool invert);
// Sets the major offsets and values from ascending values.
void placeTickValues(AxisTicks& t, std::vector<double> values, const AxisDomain& d, float length, bool invert);

}  // namespace Tarquell
