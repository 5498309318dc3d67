#pragma once
// Where each bar sits within its band and how far it reaches along the value axis, for bars
// side by side, stacked or drawn over each other.
#include <cstdint>
#include <span>
#include <vector>

namespace Tarquell {

enum class BarArrange : std::uint8_t { group = 0, stack = 1, overlay = 2 };

struct ArrangedBar {
  std::uint32_t slot = 0;    // band (category) of the bar
  std::uint32_t series = 0;  // its series, 0 without one
  double from = 0.0, to = 1.0;  // part of the band it covers, as fractions of the band
  double base = 0.0, top = 0.0; // value extent, base <= top
  std::size_t row = 0;
};

// One bar per row with a slot and a finite value; rows with kNoCategory as slot or series or a
// value that is not finite draw nothing. `series` is empty without a series field. Grouped bars
// split the band into seriesCount equal parts; stacked bars pile up per band in series order
// (the order of first appearance), positive values upwards from 0 and negative ones downwards
// from 0, each pile on its own; overlaid bars all start at 0 and cover the whole band. Bars come
// out band by band for stacks, in row order otherwise.
std::vector<ArrangedBar> arrangeBars(std::span<const std::uint32_t> slot, std::span<const std::uint32_t> series,
                                     std::span<const double> values, std::uint32_t seriesCount, BarArrange arrange);

// The value range the bars reach, 0 included (the baseline).
void barValueRange(const std::vector<ArrangedBar>& bars, double& lo, double& hi);

}  // namespace Tarquell
