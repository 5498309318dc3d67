#pragma once
// The "skip" missing-value policy: rows of a layer with a non-finite value in a field the layer
// maps are left out of that layer, by giving it a dataset of its own rows.
#include <cstdint>
#include <string>
#include <vector>

namespace Tarquell {

struct BoundIR;
struct PlotSpec;

// One layer whose rows were left out.
struct SkippedRows {
  std::uint32_t panelIndex = 0;
  std::uint32_t layerIndex = 0;
  std::uint64_t rows = 0;   // left out
  std::uint64_t total = 0;  // of the dataset
  std::string dataset;
  std::vector<std::string> fields;  // the mapped fields holding the values that were missing
};

// For every scatter and histogram layer of a dataset whose policy is skip: when a mapped number
// field holds NaN or infinity (missing values of the caller's data arrive as NaN), the layer is
// bound to a copy of the dataset without those rows (kept in `ir`), and dropped when no row is
// left. Other layer types keep every row (lines keep their gaps). Returns one entry per layer
// that lost rows, in drawing order.
std::vector<SkippedRows> leaveOutMissingRows(const PlotSpec& spec, BoundIR& ir);

// "panels[0].layers[0] leaves out 2 of 10 rows of dataset 'd' with a missing or non-finite
// value in 'x', 'y'".
std::string skippedRowsMessage(const SkippedRows& skipped);

}  // namespace Tarquell
