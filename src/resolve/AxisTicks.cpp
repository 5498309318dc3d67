#include "resolve/AxisTicks.h"

#include <algorithm>

#include "resolve/AxisLayout.h"
#include "resolve/DecimalPowers.h"
#include "resolve/LogScale.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// The same fraction the layers place data at, so a tick sits exactly where its value is drawn.
double fractionOf(double v, const AxisDomain& d) {
  if (d.log) return logFraction(v, d);
  const double span = d.max - d.min;
  return span == 0.0 ? 0.5 : (v - d.min) / span;
}

bool insideDomain(double v, const AxisDomain& d) {
  if (d.log) {
    if (!(v > 0.0)) return false;
    const double l = log10Exact(v);
    return l >= d.logMin && l <= d.logMax;
  }
  return v >= d.min && v <= d.max;
}

// Offsets of ascending values, reordered so that they ascend along the axis whatever `invert` says.
std::vector<float> offsetsOf(std::vector<double>& values, const AxisDomain& d, float length, bool invert) {
  if (invert) std::reverse(values.begin(), values.end());
  std::vector<float> offsets;
  offsets.reserve(values.size());
  for (const double v : values) {
    const double f = fractionOf(v, d);
    offsets.push_back(static_cast<float>(static_cast<double>(length) * (invert ? 1.0 - f : f)));
  }
  return offsets;
}

void placeValues(AxisTicks& t, std::vector<double> values, const AxisDomain& d, float length, bool invert) {
  t.major = offsetsOf(values, d, length, invert);
  t.values = std::move(values);
}

std::vector<double> listedValues(const AxisSpec& axis, const AxisDomain& d) {
  std::vector<double> values;
  for (const double v : axis.tickValues) {
    if (insideDomain(v, d)) values.push_back(v);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace

bool isLogScale(const AxisSpec& axis) { return trimLower(axis.scale) == "log"; }

std::uint64_t majorTickBound(const AxisSpec& axis) {
  switch (axis.tickMode) {
    case TickMode::values: return axis.tickValues.size();
    case TickMode::nice: return std::uint64_t{axis.tickCount} + 1u;
    default: return axis.tickCount;
  }
}

AxisTicks axisTicks(const AxisSpec& axis, AxisDomain domain, float length, bool withMinor) {
  AxisTicks t;
  if (axis.tickMode == TickMode::values) {
    placeValues(t, listedValues(axis, domain), domain, length, axis.invert);
  } else if (domain.log) {
    LogTicks log = logTicks(domain, axis.tickCount == 0 ? 0u : axis.tickCount + 1u, withMinor);
    placeValues(t, std::move(log.major), domain, length, axis.invert);
    t.minor = offsetsOf(log.minor, domain, length, axis.invert);
    return t;
  } else if (const auto scale = axis.tickMode == TickMode::nice
                                    ? niceScale(domain.min, domain.max, axis.tickCount, true, true)
                                    : std::nullopt) {
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(scale->last - scale->first + 1));
    for (std::int64_t i = scale->first; i <= scale->last; ++i) values.push_back(niceMultiple(scale->step, i));
    placeValues(t, std::move(values), domain, length, axis.invert);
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

std::string tickLabelText(const AxisSpec& axis, const AxisTicks& ticks, std::size_t i, std::string_view axisPath) {
  if (ticks.niceStep) {
    const std::string format = trimLower(axis.tickLabelFormat);
    if (format.empty() || format == "auto") return niceLabel(ticks.values[i], *ticks.niceStep);
  }
  return formatTickLabel(ticks.values[i], axis, axisPath);
}

}  // namespace Tarquell
