/*
 * Plans where a histogram's bin edges go and checks that a column suits discrete bins.
 * planHistogramBins first lets the axis's min and max replace the data's ends for binRange "axis".
 * It then picks one mode in a fixed order: discrete integer bins, then bins of binWidth from
 * binStart, then binCount equal bins. Each config value out of bounds throws a runtime_error
 * naming its key under the layer path.
 */
#include "resolve/HistogramBins.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "resolve/NumericColumn.h"
#include "spec/Limits.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

[[noreturn]] void failBins(const std::string& what, const std::string& path) {
  throw std::runtime_error("resolvePlotIR: histogram " + what + " at '" + path + "'");
}

std::string limitText() { return std::to_string(kMaxHistogramBins); }

std::string binValueText(double v) {
  char buffer[64];
  // Seventeen significant digits are enough to print any double so that it reads back as the same
  // value.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 17);
  return std::string(buffer, r.ptr);
}

}  // namespace

HistogramBinPlan planHistogramBins(const HistogramConfig& config, std::pair<double, double> dataRange,
                                   const AxisSpec* dataAxis, const std::string& layerPath) {
  const std::string configPath = layerPath + ".config";
  HistogramBinPlan plan;
  auto [lo, hi] = dataRange;
  if (config.binRange == HistogramBinRange::axis && dataAxis != nullptr) {
    if (dataAxis->min) lo = *dataAxis->min;
    if (dataAxis->max) hi = *dataAxis->max;
    // The negated comparison also rejects NaN ends, which `lo > hi` would let through.
    if (!(lo <= hi)) failBins("bin range is empty (axis min above max)", configPath + ".binRange");
    plan.dropOutside = true;
    plan.explicitEdges = true;
  }

  if (config.discrete) {
    const double first = std::ceil(lo), last = std::floor(hi);
    // A range holding no integer gives last below first, e.g. [0.3, 0.7] gives first 1 and last 0.
    if (!(last >= first)) failBins("discrete bins find no integer in the bin range", configPath + ".discrete");
    if (last - first + 1.0 > static_cast<double>(kMaxHistogramBins)) {
      failBins("discrete bins exceed the limit of " + limitText(), configPath + ".discrete");
    }
    // Each integer sits at the middle of its bin: integers 2 to 5 give edges 1.5 and 5.5 and 4
    // bins.
    plan.lo = first - 0.5;
    plan.hi = last + 0.5;
    plan.count = static_cast<std::uint32_t>(last - first + 1.0);
    plan.explicitEdges = true;
    return plan;
  }

  if (config.binWidth) {
    const double width = *config.binWidth;
    if (!(width > 0.0) || !std::isfinite(width)) failBins("binWidth must be a finite number > 0", configPath + ".binWidth");
    const double start = config.binStart;
    if (!std::isfinite(start)) failBins("binStart must be finite", configPath + ".binStart");
    // Edges are whole widths from start, widened outward to cover the data: start 0, width 2, data
    // [3, 9] give first 1, last 5, edges 2 to 10, 4 bins.
    const double first = std::floor((lo - start) / width);
    double last = std::ceil((hi - start) / width);
    if (last == first) last = first + 1.0;  // one bin holds data of zero extent
    const double count = last - first;
    // Written negated so a NaN or infinite count from a huge quotient fails too.
    if (!(count <= static_cast<double>(kMaxHistogramBins))) {
      failBins("binWidth gives more bins than the limit of " + limitText(), configPath + ".binWidth");
    }
    plan.lo = first * width + start;
    plan.hi = last * width + start;
    // Multiplying back can overflow, or round the two edges to the same value, even when the count
    // passed.
    if (!std::isfinite(plan.lo) || !std::isfinite(plan.hi) || !(plan.hi > plan.lo)) {
      failBins("binWidth and binStart give no finite bin edges", configPath + ".binWidth");
    }
    plan.count = static_cast<std::uint32_t>(count);
    plan.explicitEdges = true;
    return plan;
  }

  const std::uint32_t binCount = config.binCount;
  if (binCount == 0) failBins("binCount must be > 0", configPath + ".binCount");
  if (binCount > kMaxHistogramBins) failBins("binCount exceeds the limit of " + limitText(), configPath + ".binCount");
  if (lo == hi) {
    // Data of zero extent get a span of at least 1: lo = hi = 4 gives [2, 6], and lo = hi = 0
    // gives [-0.5, 0.5].
    const double d = std::max(1.0, std::fabs(lo)) * 0.5;
    lo = lo - d;
    hi = hi + d;
  }
  plan.lo = lo;
  plan.hi = hi;
  plan.count = binCount;
  return plan;
}

void requireIntegerValues(const DataView& column, const std::string& fieldPath, const std::string& fieldName) {
  columns::readNumeric(column, fieldPath, [&](std::size_t row, double v) {
    // The first value with a fraction stops the read with an error naming its row.
    if (v == std::floor(v)) return;
    throw std::runtime_error("resolvePlotIR: histogram discrete bins need integer values, found " + binValueText(v) +
                             " in row " + std::to_string(row) + " of field " + quotedForMessage(fieldName) + " at '" +
                             fieldPath + "'");
  });
}

}  // namespace Tarquell
