#pragma once
// Rows of a line or area layer split into series by a field, and one colour per series.
#include <cstdint>
#include <string>
#include <vector>

#include "bind/DataView.h"
#include "scene/Geometry.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

struct SeriesRows {
  std::uint32_t count = 1;
  std::vector<std::uint32_t> seriesOfRow;  // empty when every row is in series 0
  std::vector<std::uint32_t> firstRow;     // the row where each series first appears
  std::vector<std::string> names;          // each series' value as text
};

// One series per distinct value of `column`, in order of first appearance. Throws
// "resolvePlotIR: more than <N> series at '<fieldPath>'" beyond kMaxSeries.
SeriesRows groupSeries(const DataView& column, std::uint32_t rows, const std::string& fieldPath);

// The colour of each series: by the mapping's categories ("bins") or its gradient over the
// series values ("contiguous", numbers only); with no categories, a ten-colour cycle.
std::vector<Rgba> seriesColors(const SeriesRows& series, const DataView& column, const ColorMapping& mapping,
                               const std::string& mappingPath, const std::string& fieldPath);

}  // namespace Tarquell
