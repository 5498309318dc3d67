/*
 * Carries out the "skip" missing-value policy after binding. It first refuses any missing string
 * value in a dataset that does not skip. Then, for each scatter or histogram layer on a skipping
 * dataset, it marks the rows where any mapped field is non-finite or flagged missing. It builds a
 * filtered copy of the whole dataset, with its storage held in `ir`, and rebinds the layer to it.
 * Layers left with no rows are removed from ir.layers, and one SkippedRows entry is returned per
 * layer that lost rows.
 */
#include "bind/MissingRows.h"

#include <cmath>
#include <stdexcept>

#include "bind/BoundIR.h"
#include "template/MessageText.h"

namespace Tarquell {
namespace {

// The layer's mapped fields (indexes into its dataset's bound fields), or empty for a layer type
// that keeps every row.
std::vector<std::uint32_t> mappedFields(const BoundLayer& layer, std::uint32_t& datasetIndex) {
  // datasetIndex is written only for scatter and histogram bindings; for any other layer it keeps
  // the caller's value and the result is empty.
  std::vector<std::uint32_t> fields;
  if (const auto* s = std::get_if<ScatterBinding>(&layer.binding)) {
    datasetIndex = s->datasetIndex;
    fields = {s->x, s->y};
    for (const auto& channel : {s->color, s->size, s->label}) {
      if (channel) fields.push_back(*channel);
    }
  } else if (const auto* h = std::get_if<HistogramBinding>(&layer.binding)) {
    datasetIndex = h->datasetIndex;
    fields = {h->data};
    if (h->color) fields.push_back(*h->color);
  }
  return fields;
}

// Only the scatter and histogram alternatives are retargeted, which are the only ones mappedFields
// returns fields for.
void rebind(BoundLayer& layer, std::uint32_t datasetIndex) {
  if (auto* s = std::get_if<ScatterBinding>(&layer.binding)) s->datasetIndex = datasetIndex;
  if (auto* h = std::get_if<HistogramBinding>(&layer.binding)) h->datasetIndex = datasetIndex;
}

// A string column attached under "skip" keeps its missing values; once the dataset's policy is
// "error" again they are refused as attaching them would have been.
void refuseKeptMissingStrings(const PlotSpec& spec, const BoundIR& ir) {
  for (std::size_t d = 0; d < spec.datasets.size() && d < ir.datasets.size(); ++d) {
    // Skipping datasets keep their missing strings here; leaveOutMissingRows drops those rows per
    // layer instead.
    if (spec.datasets[d].missing == MissingPolicy::skip) continue;
    const BoundDataset& dataset = ir.datasets[d];
    for (std::size_t f = 0; f < dataset.fields.size(); ++f) {
      const DataView& view = dataset.fields[f];
      if (view.missing == nullptr) continue;
      for (std::uint64_t row = 0; row < view.count; ++row) {
        if (!view.missing[row]) continue;
        // The first flagged row throws, so at most one missing value is reported per call.
        throw std::runtime_error("buildBoundIR: column " + quotedForMessage(spec.datasets[d].name + "." + ir.fieldNames[d][f]) +
                                 " has a missing value at row " + std::to_string(row) + " and dataset " +
                                 quotedForMessage(spec.datasets[d].name) + " does not skip missing values");
      }
    }
  }
}

// Appends a new vector to `owned` and returns a view over it. Later growth of `owned` moves the
// inner vectors, and moving a vector keeps its element buffer, so the view stays valid.
template <class T>
DataView keptRows(const DataView& view, const std::vector<bool>& drop, std::vector<std::vector<T>>& owned) {
  const auto all = view.elementsAs<T>();
  std::vector<T>& kept = owned.emplace_back();
  for (std::size_t row = 0; row < all.size(); ++row) {
    if (!drop[row]) kept.push_back(all[row]);
  }
  return DataView::over(kept.data(), kept.size(), view.kind);
}

}  // namespace

std::vector<SkippedRows> leaveOutMissingRows(const PlotSpec& spec, BoundIR& ir) {
  // Runs before any layer is touched, so a refusal leaves ir.layers unchanged.
  refuseKeptMissingStrings(spec, ir);
  std::vector<SkippedRows> skipped;
  std::vector<BoundLayer> kept;
  const std::size_t declared = spec.datasets.size();
  for (BoundLayer& layer : ir.layers) {
    std::uint32_t d = 0;
    const std::vector<std::uint32_t> fields = mappedFields(layer, d);
    // Layers with no mapped fields, or whose dataset is not declared in the spec, or does not
    // skip, keep their shared dataset unchanged.
    if (fields.empty() || d >= declared || spec.datasets[d].missing != MissingPolicy::skip) {
      kept.push_back(layer);
      continue;
    }
    const BoundDataset& dataset = ir.datasets[d];
    // One mask is shared across all mapped fields, so a row missing in both x and y is counted
    // once. For example, x NaN at rows 2 and 5 and y NaN at row 5 give dropped = 2.
    std::vector<bool> drop(dataset.rowCount, false);
    std::uint64_t dropped = 0;
    std::vector<std::string> names;
    for (const std::uint32_t f : fields) {
      const DataView& view = dataset.fields[f];
      bool any = false;
      // `any` is set even when the row was already dropped by an earlier field, so every field
      // holding a missing value is named.
      const auto leaveOut = [&](std::size_t row) {
        any = true;
        if (!drop[row]) {
          drop[row] = true;
          ++dropped;
        }
      };
      // Number columns are tested by value: NaN, +inf and -inf all count as missing.
      if (view.holds<double>()) {
        const auto values = view.elementsAs<double>();
        for (std::size_t row = 0; row < values.size(); ++row) {
          if (!std::isfinite(values[row])) leaveOut(row);
        }
      } else if (view.missing != nullptr) {
        for (std::size_t row = 0; row < view.count && row < drop.size(); ++row) {
          if (view.missing[row]) leaveOut(row);
        }
      }
      if (any) names.push_back(ir.fieldNames[d][f]);
    }
    // A layer with nothing to drop keeps the shared dataset and gets no entry.
    if (dropped == 0) {
      kept.push_back(layer);
      continue;
    }
    SkippedRows entry{layer.panelIndex, layer.layerIndex, dropped, dataset.rowCount, spec.datasets[d].name, {}};
    entry.fields = std::move(names);
    skipped.push_back(std::move(entry));
    // The entry is still reported, but the layer is left out of `kept` and so is no longer drawn.
    // For example, 10 of 10 rows dropped.
    if (dropped == dataset.rowCount) continue;  // nothing left to draw
    BoundDataset own;
    own.rowCount = static_cast<std::uint32_t>(dataset.rowCount - dropped);
    // Every field is copied, not only the mapped ones, so the binding's field indexes still
    // address the same columns in the copy.
    for (const DataView& view : dataset.fields) {
      if (view.holds<double>()) {
        own.fields.push_back(keptRows(view, drop, ir.ownedNumbers));
      } else if (view.holds<std::string>()) {
        own.fields.push_back(keptRows(view, drop, ir.ownedStrings));
      } else {
        // An empty view keeps the field positions aligned.
        own.fields.push_back(DataView());  // a type no layer reads row by row here
      }
    }
    ir.datasets.push_back(std::move(own));
    // The copy is the last dataset appended, so its index is size - 1.
    rebind(layer, static_cast<std::uint32_t>(ir.datasets.size() - 1));
    kept.push_back(layer);
  }
  // Replaces the layers in their original order, without the layers that lost every row.
  ir.layers = std::move(kept);
  return skipped;
}

std::string skippedRowsMessage(const SkippedRows& skipped) {
  std::string fields;
  // Names are quoted and joined with ", ", for example 'x', 'y'.
  for (const std::string& field : skipped.fields) fields += (fields.empty() ? "" : ", ") + quotedForMessage(field);
  return "panels[" + std::to_string(skipped.panelIndex) + "].layers[" + std::to_string(skipped.layerIndex) +
         "] leaves out " + std::to_string(skipped.rows) + " of " + std::to_string(skipped.total) + " rows of dataset " +
         quotedForMessage(skipped.dataset) + " with a missing or non-finite value in " + fields;
}

}  // namespace Tarquell
