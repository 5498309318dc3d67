/*
 * Turns per-row slots, series and values into bars, dropping rows that lack a slot, a series or a
 * finite value. Each bar first spans from 0 to its value. Grouping gives each series an equal part
 * of its band, and stacking sorts bars by band, then series, and piles them from 0.
 */
#include "resolve/BarArrange.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "resolve/BandScale.h"

namespace Tarquell {

std::vector<ArrangedBar> arrangeBars(std::span<const std::uint32_t> slot, std::span<const std::uint32_t> series,
                                     std::span<const double> values, std::uint32_t seriesCount, BarArrange arrange) {
  const std::size_t n = std::min(slot.size(), values.size());
  const std::uint32_t parts = std::max<std::uint32_t>(1, seriesCount);
  std::vector<ArrangedBar> bars;
  bars.reserve(n);
  for (std::size_t r = 0; r < n; ++r) {
    // Without series every row is series 0. A series list shorter than the rows leaves the extra
    // rows at kNoCategory, so they draw nothing.
    const std::uint32_t s = series.empty() ? 0 : (r < series.size() ? series[r] : kNoCategory);
    if (slot[r] == kNoCategory || s == kNoCategory || !std::isfinite(values[r])) continue;
    ArrangedBar b;
    b.slot = slot[r];
    b.series = s;
    b.row = r;
    const double v = values[r];
    b.base = std::min(0.0, v);
    b.top = std::max(0.0, v);
    if (arrange == BarArrange::group) {
      const double w = 1.0 / static_cast<double>(parts);
      // Out-of-range series share the last part: with 3 parts, a series 5 bar covers 2/3 to 1.
      b.from = w * static_cast<double>(std::min(s, parts - 1));
      b.to = b.from + w;
    }
    bars.push_back(b);
  }
  if (arrange != BarArrange::stack) return bars;
  // Piles per band in series order, rows of one series in row order.
  std::stable_sort(bars.begin(), bars.end(), [](const ArrangedBar& a, const ArrangedBar& b) {
    return a.slot != b.slot ? a.slot < b.slot : a.series < b.series;
  });
  double up = 0.0, down = 0.0;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    if (i == 0 || bars[i].slot != bars[i - 1].slot) up = down = 0.0;
    ArrangedBar& b = bars[i];
    const double v = values[b.row];
    // In one band, values 3, -2 and 4 pile as [0, 3], [-2, 0] and [3, 7].
    if (v >= 0.0) {
      b.base = up;
      up += v;
      b.top = up;
    } else {
      b.top = down;
      down += v;
      b.base = down;
    }
  }
  return bars;
}

void barValueRange(const std::vector<ArrangedBar>& bars, double& lo, double& hi) {
  lo = hi = 0.0;
  for (const ArrangedBar& b : bars) {
    lo = std::min(lo, b.base);
    hi = std::max(hi, b.top);
  }
}

}  // namespace Tarquell
