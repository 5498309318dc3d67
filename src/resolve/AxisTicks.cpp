/*
 * Works out where an axis puts its ticks. Listed values are kept only if they fall inside the
 * scale, then sorted, deduplicated and turned into pixel offsets with the same fraction the data
 * uses. Every other mode goes to the scale kind's own rule. Minor ticks are derived from the major
 * offsets, and labels come from the precomputed list when the scale filled one.
 */
#include "resolve/AxisTicks.h"

#include <algorithm>

#include "resolve/AxisLayout.h"
#include "resolve/Scales.h"

namespace Tarquell {

namespace {

std::vector<double> listedValues(const AxisSpec& axis, const AxisDomain& d) {
  std::vector<double> values;
  for (const double v : axis.tickValues) {
    // Listed values outside the scale's domain are dropped, so the axis can show fewer ticks than
    // were listed.
    if (insideScale(v, d)) values.push_back(v);
  }
  std::sort(values.begin(), values.end());
  // Sorting first lets unique drop repeated values, and placeTickValues needs the values
  // ascending.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace

std::vector<float> tickOffsets(std::vector<double>& values, const AxisDomain& d, float length, bool invert) {
  // Reversing in place keeps values paired with offsets. For 0, 5, 10 on domain 0..10 with length
  // 100, inverted, the values become 10, 5, 0 and the offsets 0, 50, 100, still ascending.
  if (invert) std::reverse(values.begin(), values.end());
  std::vector<float> offsets;
  offsets.reserve(values.size());
  for (const double v : values) {
    // The same fraction the layers place data at, so a tick sits exactly where its value is drawn.
    const double f = scaleFraction(v, d);
    offsets.push_back(static_cast<float>(static_cast<double>(length) * (invert ? 1.0 - f : f)));
  }
  return offsets;
}

void placeTickValues(AxisTicks& t, std::vector<double> values, const AxisDomain& d, float length, bool invert) {
  // The offsets must be computed before values is moved, because tickOffsets may reverse it.
  t.major = tickOffsets(values, d, length, invert);
  t.values = std::move(values);
}

std::uint64_t majorTickBound(const AxisSpec& axis) {
  switch (axis.tickMode) {
    case TickMode::values: return axis.tickValues.size();
    case TickMode::nice: return std::uint64_t{axis.tickCount} + 1u;
    default: return axis.tickCount;
  }
}

AxisTicks axisTicks(const AxisSpec& axis, AxisDomain domain, float length, bool withMinor, std::string_view axisPath) {
  if (axis.tickMode == TickMode::values) {
    AxisTicks t;
    if (domain.kind == ScaleKind::time) {
      timeListedTicks(t, axis, domain, length, axisPath);
    } else {
      placeTickValues(t, listedValues(axis, domain), domain, length, axis.invert);
    }
    if (withMinor && axis.minorTickCount > 0) t.minor = minorTickPositions(t.major, axis.minorTickCount);
    return t;
  }
  switch (domain.kind) {
    case ScaleKind::log: return logAxisTicks(axis, domain, length, withMinor);
    case ScaleKind::time: return timeTicks(axis, domain, length, withMinor, axisPath);
    default: return linearTicks(axis, domain, length, withMinor);
  }
}

std::string tickLabelText(const AxisSpec& axis, const AxisTicks& ticks, std::size_t i, std::string_view axisPath) {
  if (i < ticks.labels.size()) return ticks.labels[i];
  return linearTickLabel(axis, ticks, i, axisPath);
}

}  // namespace Tarquell
