#include "resolve/LinearScale.h"

#include <algorithm>
#include <cmath>

#include "resolve/AxisLayout.h"
#include "resolve/NiceTicks.h"
#include "resolve/ResolveError.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// With niceDomain a free end moves out to the enclosing round step. Round ticks alone never
// widen the domain: they are placed inside it.
void widenToNiceSteps(AxisDomain& d, const AxisSpec& axis, bool fixedMin, bool fixedMax) {
  if (!axis.niceDomain) return;
  if (const auto scale = niceScale(d.min, d.max, axis.tickCount, fixedMin, fixedMax)) {
    d.min = scale->min;
    d.max = scale->max;
  }
}

void checkOrdered(const AxisDomain& d, const std::string& axisPath) {
  if (d.min > d.max) failResolve("axis min must be <= max at '" + axisPath + "'");
}

}  // namespace

AxisDomain linearDataDomain(const AxisSpec& axis, const DataExtent& e, const std::string& axisPath) {
  AxisDomain d;
  if (e.any) {
    // A nice domain starts from the data's own extent: the round steps are its margin.
    float loPadding = axis.niceDomain ? 0.0f : e.loPadding;
    float hiPadding = axis.niceDomain ? 0.0f : e.hiPadding;
    double span = e.hi - e.lo;
    if (span == 0.0) {
      span = std::max(1.0, std::fabs(e.lo));
      if (axis.niceDomain) loPadding = hiPadding = 0.5f;
    }
    d.min = axis.min ? static_cast<double>(*axis.min) : e.lo - static_cast<double>(loPadding) * span;
    d.max = axis.max ? static_cast<double>(*axis.max) : static_cast<double>(hiPadding) * span + e.hi;
  } else if (axis.min && axis.max) {
    d.min = *axis.min;
    d.max = *axis.max;
  } else if (axis.min) {
    d.min = *axis.min;
    d.max = static_cast<double>(*axis.min) + 1.0;
  } else if (axis.max) {
    d.min = static_cast<double>(*axis.max) - 1.0;
    d.max = *axis.max;
  }
  checkOrdered(d, axisPath);
  // Finite data can still span more than a double holds (-1e308 to 1e308); no position or tick
  // value could be computed on such an axis.
  if (e.any && !std::isfinite(d.max - d.min)) {
    failResolve("axis range overflows a double at '" + axisPath + "' (data of '" + e.loField + "' and '" + e.hiField +
                "')");
  }
  // Fixed ends are doubles too: -1e308 to 1e308 spans more than one holds.
  if (!std::isfinite(d.max - d.min)) failResolve("axis range overflows a double at '" + axisPath + "'");
  widenToNiceSteps(d, axis, axis.min.has_value(), axis.max.has_value());
  return d;
}

AxisDomain linearDerivedDomain(const AxisSpec& axis, const DerivedExtent& e, const std::string& axisPath) {
  AxisDomain d;
  d.min = axis.min ? static_cast<double>(*axis.min) : 0.0;
  if (axis.max) {
    d.max = *axis.max;
  } else if (e.any && axis.niceDomain) {
    d.max = e.max == 0.0 ? 1.0 : e.max;
  } else if (e.any) {
    const double m = e.max == 0.0 ? 1.0 : std::fabs(e.max);
    d.max = static_cast<double>(e.padding) * m + e.max;
  } else if (axis.min) {
    d.max = static_cast<double>(*axis.min) + 1.0;
  } else {
    d.max = 1.0;
  }
  checkOrdered(d, axisPath);
  // Counts start at 0: only the maximum moves out to a round step.
  widenToNiceSteps(d, axis, true, axis.max.has_value());
  return d;
}

AxisTicks linearTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool withMinor) {
  AxisTicks t;
  if (const auto scale = axis.tickMode == TickMode::nice ? niceScale(domain.min, domain.max, axis.tickCount, true, true)
                                                         : std::nullopt) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(scale->last - scale->first + 1));
    for (std::int64_t i = scale->first; i <= scale->last; ++i) values.push_back(niceMultiple(scale->step, i));
    placeTickValues(t, std::move(values), domain, length, axis.invert);
    t.niceStep = scale->step;
  } else {
    // Evenly spaced ticks: the default, and the fallback where no round step fits.
    t.major = tickPositions(length, axis.tickWidth, axis.tickCount);
    t.values.reserve(t.major.size());
    for (std::uint32_t i = 0; i < t.major.size(); ++i) {
      t.values.push_back(tickValue(i, axis.tickCount, domain, axis.invert));
    }
  }
  if (withMinor && axis.minorTickCount > 0) t.minor = minorTickPositions(t.major, axis.minorTickCount);
  return t;
}

std::string linearTickLabel(const AxisSpec& axis, const AxisTicks& ticks, std::size_t i, std::string_view axisPath) {
  if (ticks.niceStep) {
    const std::string format = trimLower(axis.tickLabelFormat);
    if (format.empty() || format == "auto") return niceLabel(ticks.values[i], *ticks.niceStep);
  }
  return formatTickLabel(ticks.values[i], axis, axisPath);
}

}  // namespace Tarquell
