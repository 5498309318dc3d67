/*
 * Tests how buildBoundIR handles rows holding NaN or infinite values under a dataset's
 * missing-value policy. The Skipping fixture declares dataset "d" over vectors it owns, so its
 * store views point into those vectors and must be rebuilt whenever a vector is reassigned. Under
 * skip, a layer whose mapped fields hold non-finite values is bound to a filtered copy appended
 * after the declared dataset, and each leave-out is recorded in ir.skipped. A layer left with no
 * rows has no entry in ir.layers. With finite data, or under the error policy, the layer binds
 * dataset 0 and nothing is appended or recorded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "bind/BoundIR.h"

namespace Tarquell {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Dataset "d" (x, y, w: number; g: string) under a policy, one panel of layers over it.
struct Skipping {
  // The store views point into xs, ys, ws and gs, which are already built when this body runs
  // because members initialise before the constructor body.
  explicit Skipping(MissingPolicy policy) {
    DatasetSpec dataset{"d", {{"x", FieldType::number}, {"y", FieldType::number}, {"w", FieldType::number},
                              {"g", FieldType::string}}};
    dataset.missing = policy;
    spec.datasets.push_back(dataset);
    spec.panels.emplace_back();
    store[{"d", "x"}] = DataView::over(xs.data(), xs.size(), ColumnKind::number);
    store[{"d", "y"}] = DataView::over(ys.data(), ys.size(), ColumnKind::number);
    store[{"d", "w"}] = DataView::over(ws.data(), ws.size(), ColumnKind::number);
    store[{"d", "g"}] = DataView::over(gs.data(), gs.size(), ColumnKind::string);
  }

  // The returned reference points into spec.panels[0].layers, so a later call to scatter may
  // reallocate that vector and leave it dangling.
  LayerSpec& scatter(const std::string& x, const std::string& y, const std::string& color = "") {
    LayerSpec layer;
    layer.dataset = "d";
    layer.scatterMapping.x.field = x;
    layer.scatterMapping.y.field = y;
    layer.scatterMapping.color.field = color;
    spec.panels[0].layers.push_back(layer);
    return spec.panels[0].layers.back();
  }

  PlotSpec spec;
  DatasetStore store;
  // Row 1 of x is NaN and row 3 of y is -inf, so a layer mapping both keeps rows 0, 2 and 4.
  std::vector<double> xs{1, kNaN, 3, 4, 5};
  std::vector<double> ys{10, 20, 30, -kInf, 50};
  std::vector<double> ws{kNaN, kNaN, kNaN, kNaN, kNaN};
  std::vector<std::string> gs{"a", "b", "c", "d", "e"};
};

// Copies the doubles out so EXPECT_EQ can compare them with a vector literal.
std::vector<double> numbers(const BoundIR& ir, std::uint32_t dataset, std::uint32_t field) {
  const auto values = ir.datasets[dataset].fields[field].elementsAs<double>();
  return {values.begin(), values.end()};
}

TEST(MissingRows, SkipGivesTheLayerItsOwnRowsAndKeepsEveryColumnInStep) {
  Skipping t(MissingPolicy::skip);
  t.scatter("x", "y", "g");
  const BoundIR ir = buildBoundIR(t.spec, t.store);
  ASSERT_EQ(ir.layers.size(), 1u);
  const auto& b = std::get<ScatterBinding>(ir.layers[0].binding);
  // Dataset 0 keeps all 5 rows; index 1 is the filtered copy the layer reads.
  ASSERT_EQ(b.datasetIndex, 1u);  // the declared dataset stays as it was
  EXPECT_EQ(ir.datasets[0].rowCount, 5u);
  EXPECT_EQ(ir.datasets[1].rowCount, 3u);
  EXPECT_EQ(numbers(ir, 1, b.x), (std::vector<double>{1, 3, 5}));
  EXPECT_EQ(numbers(ir, 1, b.y), (std::vector<double>{10, 30, 50}));
  // The string column g has no missing value but is still filtered in step, giving "a", "c", "e".
  const auto colours = ir.datasets[1].fields[*b.color].elementsAs<std::string>();
  EXPECT_EQ(std::vector<std::string>(colours.begin(), colours.end()), (std::vector<std::string>{"a", "c", "e"}));
  ASSERT_EQ(ir.skipped.size(), 1u);
  EXPECT_EQ(skippedRowsMessage(ir.skipped[0]),
            "panels[0].layers[0] leaves out 2 of 5 rows of dataset 'd' with a missing or non-finite value in 'x', 'y'");
}

TEST(MissingRows, OnlyTheFieldsALayerMapsCount) {
  Skipping t(MissingPolicy::skip);
  // Mapping x twice leaves out only row 1, one row.
  t.scatter("x", "x");  // w, all NaN, is mapped by the second layer only
  t.scatter("w", "y");
  const BoundIR ir = buildBoundIR(t.spec, t.store);
  // The layer mapping w loses all 5 rows and gets no entry, while layerIndex keeps the surviving
  // layer's position in the panel.
  ASSERT_EQ(ir.layers.size(), 1u);  // the second layer has no row left
  EXPECT_EQ(ir.layers[0].layerIndex, 0u);
  ASSERT_EQ(ir.skipped.size(), 2u);
  EXPECT_EQ(ir.skipped[0].rows, 1u);
  EXPECT_EQ(ir.skipped[1].rows, 5u);
  // Both fields mapped by the second layer hold non-finite values, and they are listed in mapping
  // order.
  EXPECT_EQ(ir.skipped[1].fields, (std::vector<std::string>{"w", "y"}));
}

TEST(MissingRows, ErrorAndCleanDataBindTheDeclaredDataset) {
  for (const MissingPolicy policy : {MissingPolicy::error, MissingPolicy::skip}) {
    Skipping t(policy);
    if (policy == MissingPolicy::skip) {  // finite data: nothing to leave out
      t.xs = {1, 2, 3, 4, 5};
      t.ys = {1, 2, 3, 4, 5};
    }
    // Reassigning xs and ys may reallocate their buffers, so the views are rebuilt from the
    // current data.
    t.store[{"d", "x"}] = DataView::over(t.xs.data(), t.xs.size(), ColumnKind::number);
    t.store[{"d", "y"}] = DataView::over(t.ys.data(), t.ys.size(), ColumnKind::number);
    t.scatter("x", "y");
    const BoundIR ir = buildBoundIR(t.spec, t.store);
    ASSERT_EQ(ir.layers.size(), 1u);
    // Under error the NaN and -inf rows are still present, yet the build here neither throws nor
    // records a skip.
    EXPECT_EQ(std::get<ScatterBinding>(ir.layers[0].binding).datasetIndex, 0u);
    EXPECT_EQ(ir.datasets.size(), 1u);
    EXPECT_TRUE(ir.skipped.empty());
  }
}

}  // namespace
}  // namespace Tarquell
