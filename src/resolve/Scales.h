#pragma once
// One dispatch over the scale kinds: which kind an axis has, its domain from the data, and where
// a value sits along it. Ticks and labels dispatch in AxisTicks.h.
#include <string>
#include <string_view>

#include "resolve/AxisDomain.h"
#include "resolve/LinearScale.h"
#include "resolve/LogScale.h"
#include "resolve/TimeScale.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

// Throws "unsupported axis scale '<scale>' at '<axis path>.scale'" for an unknown kind. An axis
// whose data are datetime fields is a time axis whatever this says (see AxisDomains.cpp).
ScaleKind scaleKindOf(const AxisSpec& axis, std::string_view axisPath);

// True when the axis names the log kind; unlike scaleKindOf it never throws.
bool isLogScale(const AxisSpec& axis);

// Checks of the axis' own settings that come before any data is read (texts for ends and tick
// values are for time axes only).
void checkScaleSettings(ScaleKind kind, const AxisSpec& axis, const std::string& axisPath);

AxisDomain scaleDataDomain(ScaleKind kind, const AxisSpec& axis, const DataExtent& extent, const std::string& axisPath);
AxisDomain scaleDerivedDomain(ScaleKind kind, const AxisSpec& axis, const DerivedExtent& extent,
                              const std::string& axisPath);

// True when a value's place is a straight line in the value (linear, time); layers pick their row loop
// once per layer from this, so per-row placement makes no dispatch.
inline bool placesLinearly(const AxisDomain& d) { return d.kind != ScaleKind::log; }

// Fraction of the way from the domain's start to its end.
inline double scaleFraction(double value, const AxisDomain& d) {
  return placesLinearly(d) ? linearFraction(value, d) : logFraction(value, d);
}

// Whether a value lies inside the domain (listed tick values outside are dropped).
bool insideScale(double value, const AxisDomain& d);

}  // namespace Tarquell
