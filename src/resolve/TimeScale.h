#pragma once
// Time axes: instants (nanoseconds since 1970-01-01 UTC) placed linearly, with the domain, ticks
// and labels worked out on the calendar of the axis' zone.
#include <string>
#include <string_view>

#include "resolve/AxisDomain.h"
#include "resolve/AxisTicks.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

// The data range padded like a linear axis (equal instants get a day around them), the ends
// given as ISO 8601 text or seconds since 1970, and for "nice" ticks the free ends widened to
// the chosen calendar step. Years 1 to 9999 only.
AxisDomain timeDataDomain(const AxisSpec& axis, const DataExtent& extent, const std::string& axisPath);

// Calendar ticks for the "uniform" and "nice" modes, with their labels.
AxisTicks timeTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool withMinor,
                    std::string_view axisPath);
// Ticks at listed values ("values" mode): ISO 8601 texts and numbers of seconds, those inside
// the domain, ascending, each once.
void timeListedTicks(AxisTicks& ticks, const AxisSpec& axis, const AxisDomain& domain, float length,
                     std::string_view axisPath);

}  // namespace Tarquell
