/*
 * Counts the work units of a resolved figure: one per tick, grid line and tick label on each of a
 * panel's four axes, and one per bar and line of each histogram layer; layers of other series
 * kinds add nothing.
 */
#include "resolve/ResolvedWork.h"

#include <type_traits>
#include <variant>

namespace Tarquell {

std::uint64_t resolvedWork(const PlotIR& plot) {
  std::uint64_t units = 0;
  for (const ResolvedPanel& panel : plot.panels) {
    for (const ResolvedAxis& axis : panel.axes) units += axis.ticks.size() + axis.gridLines.size() + axis.tickLabels.size();
    for (const ResolvedLayer& layer : panel.layers) {
      std::visit(
          [&](const auto& series) {
            // Checked at compile time for each alternative of the variant, so scatter and
            // command-group layers compile to an empty branch.
            if constexpr (std::is_same_v<std::decay_t<decltype(series)>, HistogramSeries>) {
              units += series.bars.size() + series.lines.size();
            }
          },
          layer.series);
    }
  }
  return units;
}

}  // namespace Tarquell
