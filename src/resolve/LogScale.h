#pragma once
// Base-10 log axes: the domain padded in log space, where a value sits on the axis, and the
// ticks at powers of ten.
#include <cstdint>
#include <string>
#include <vector>

#include "resolve/AxisDomain.h"
#include "resolve/AxisTicks.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

// Fraction of the way from the domain's min to its max; values <= 0 (a histogram bar's foot)
// sit at the min end, and a zero-span domain puts everything in the middle.
double logFraction(double value, const AxisDomain& domain);

// Fixed ends must have logarithms.
void checkLogEnds(const AxisSpec& axis, const std::string& axisPath);

AxisDomain logDataDomain(const AxisSpec& axis, const DataExtent& extent, const std::string& axisPath);
// Bars rise from the smallest positive value; empty bins have no place on a log axis.
AxisDomain logDerivedDomain(const AxisSpec& axis, const DerivedExtent& extent, const std::string& axisPath);

struct LogTicks {
  std::vector<double> major;  // ascending powers of ten inside the domain
  std::vector<double> minor;  // 2..9 x 10^k and skipped powers of ten, ascending
};

// Every power of ten in the domain, or every k-th (k the smallest keeping at most maxTicks);
// maxTicks 0 gives none.
LogTicks logTicks(const AxisDomain& domain, std::uint32_t maxTicks, bool withMinor);

// The ticks of a log axis for the "uniform" and "nice" modes.
AxisTicks logAxisTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool withMinor);

}  // namespace Tarquell
