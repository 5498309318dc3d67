/*
 * Tests buildBoundIR against a small template fixture: scatter and histogram layers binding their
 * mapped fields to indices into a bound dataset, the zIndex order of layers within each panel, the
 * layers that are dropped without error, and the exact runtime_error messages for bad datasets and
 * layers. Each error case builds a fresh fixture, makes one change and checks the whole message
 * with expectThrow.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExpectThrow.h"
#include "bind/BoundIR.h"

namespace Tarquell {
namespace {

// A template with one dataset "pts" (x, y, c: number; s: string; b: boolean) and one panel.
struct Bound {
  // The dataset schema declares five fields, but only columns attached by a test are bound; one
  // default panel takes the layers.
  Bound() {
    spec.datasets.push_back({"pts", {{"x", FieldType::number},
                                     {"y", FieldType::number},
                                     {"c", FieldType::number},
                                     {"s", FieldType::string},
                                     {"b", FieldType::boolean}}});
    spec.panels.emplace_back();
  }

  // Returns a reference into the panel's layer vector; a later push_back on that panel may
  // reallocate it, so each test changes a layer before adding the next.
  LayerSpec& addScatter(const std::string& x, const std::string& y, std::size_t panel = 0) {
    LayerSpec layer;
    layer.dataset = "pts";
    layer.scatterMapping.x.field = x;
    layer.scatterMapping.y.field = y;
    spec.panels[panel].layers.push_back(layer);
    return spec.panels[panel].layers.back();
  }

  // The bound fields are later compared by pointer with these member arrays, which live as long as
  // the fixture.
  void attach(const std::string& field, const double* data, std::size_t n) {
    store[{"pts", field}] = DataView::over(data, n, ColumnKind::number);
  }

  PlotSpec spec;
  DatasetStore store;
  const double xs[3] = {1, 2, 3};
  const double ys[3] = {4, 5, 6};
  const double four[4] = {1, 2, 3, 4};
  const std::string names[3] = {"a", "b", "c"};
};

TEST(BoundIR, BindsScatterChannelsToFieldIndices) {
  Bound t;
  t.attach("x", t.xs, 3);
  t.attach("y", t.ys, 3);
  t.attach("c", t.xs, 3);
  // A column the schema does not declare; the test expects it neither adds a field nor raises an
  // error.
  t.store[{"pts", "undeclared"}] = DataView::over(t.four, 4, ColumnKind::number);  // never looked up
  LayerSpec& layer = t.addScatter("x", "y");
  layer.scatterMapping.color.field = "c";
  layer.scatterMapping.size.field = "s";  // declared, no column: unset
  layer.zIndex = 3;
  layer.opacity = 0.25f;
  layer.axisData = {AxisRole::secondary, AxisRole::primary};

  const BoundIR ir = buildBoundIR(t.spec, t.store);
  ASSERT_EQ(ir.datasets.size(), 1u);
  const BoundDataset& ds = ir.datasets[0];
  EXPECT_EQ(ds.rowCount, 3u);
  // Three fields: the attached columns x, y and c; s and b have no columns and the undeclared
  // column is ignored.
  EXPECT_EQ(ds.fields.size(), 3u);
  ASSERT_EQ(ir.layers.size(), 1u);
  const BoundLayer& bound = ir.layers[0];
  EXPECT_EQ(bound.zIndex, 3);
  EXPECT_EQ(bound.opacity, 0.25f);
  // The first entry of axisData becomes the x role.
  EXPECT_EQ(bound.xRole, AxisRole::secondary);
  const auto& b = std::get<ScatterBinding>(bound.binding);
  EXPECT_EQ(ds.fields[b.x].data, t.xs);
  EXPECT_EQ(ds.fields[b.y].data, t.ys);
  ASSERT_TRUE(b.color.has_value());
  EXPECT_EQ(ds.fields[*b.color].data, t.xs);
  // Color reads the same buffer as x but is its own column, so it gets its own field index.
  EXPECT_NE(b.color, b.x);
  EXPECT_FALSE(b.size.has_value());
  EXPECT_FALSE(b.label.has_value());
}

TEST(BoundIR, BindsHistogramWithItsDataAxis) {
  Bound t;
  t.attach("c", t.xs, 3);
  LayerSpec layer;
  layer.type = "histogram";
  layer.dataset = "pts";
  layer.histogramMapping.data.field = "c";
  layer.histogramMapping.data.axis = HistogramDataAxis::y;
  t.spec.panels[0].layers.push_back(layer);
  const BoundIR ir = buildBoundIR(t.spec, t.store);
  ASSERT_EQ(ir.layers.size(), 1u);
  const auto& h = std::get<HistogramBinding>(ir.layers[0].binding);
  EXPECT_EQ(h.dataAxis, HistogramDataAxis::y);
  EXPECT_EQ(ir.datasets[0].fields[h.data].data, t.xs);
  EXPECT_FALSE(h.color.has_value());
}

TEST(BoundIR, LayersSortByZIndexWithinEachPanel) {
  Bound t;
  t.attach("x", t.xs, 3);
  t.attach("y", t.ys, 3);
  t.spec.panels.emplace_back();
  // Panel 0's layers with z 5, -1, 5, 0 at indices 0..3 come out as 1 (-1), 3 (0), 0 (5), 2 (5):
  // equal z keeps declaration order, and panel 1's layer at -10 still follows every layer of panel
  // 0.
  for (int z : {5, -1, 5, 0}) t.addScatter("x", "y").zIndex = z;
  t.addScatter("x", "y", 1).zIndex = -10;
  const BoundIR ir = buildBoundIR(t.spec, t.store);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
  for (const BoundLayer& l : ir.layers) order.emplace_back(l.panelIndex, l.layerIndex);
  EXPECT_EQ(order, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 1}, {0, 3}, {0, 0}, {0, 2}, {1, 0}}));
}

// None of these layers is bound and none raises an error: hidden, no dataset, an empty required
// channel, x without a column, a hidden layer with an unknown dataset, and any layer of a hidden
// panel.
TEST(BoundIR, UndrawableLayersAreSkippedWithoutChecks) {
  Bound t;
  t.attach("x", t.xs, 3);
  t.attach("y", t.ys, 3);
  t.addScatter("x", "y").visible = false;
  t.addScatter("x", "y").dataset = "";
  t.addScatter("", "y");                  // required channel empty
  t.addScatter("c", "nope");              // x declared but unattached: y is never looked at
  t.addScatter("x", "y").dataset = "ghost";
  t.spec.panels[0].layers.back().visible = false;  // hidden, so its unknown dataset is not an error
  t.spec.panels.emplace_back();
  t.spec.panels[1].visible = false;
  t.addScatter("nope", "nope", 1).dataset = "ghost";
  const BoundIR ir = buildBoundIR(t.spec, t.store);
  EXPECT_TRUE(ir.layers.empty());
}

TEST(BoundIR, EmptyColumnsLeaveTheDatasetWithoutRows) {
  Bound t;
  // Zero rows keep the field and the dataset but drop the layer before its undeclared y field
  // raises an error.
  t.attach("x", t.xs, 0);
  t.addScatter("x", "undeclared");
  const BoundIR ir = buildBoundIR(t.spec, t.store);
  EXPECT_EQ(ir.datasets[0].rowCount, 0u);
  EXPECT_EQ(ir.datasets[0].fields.size(), 1u);
  EXPECT_TRUE(ir.layers.empty());
}

TEST(BoundIR, DatasetErrors) {
  Bound t;
  struct Case {
    const char* name;
    void (*prepare)(Bound&);
    const char* message;
  };
  // Dataset errors come from the schema and the attached columns; the added dataset is datasets[1]
  // because the fixture's 'pts' is datasets[0].
  const Case cases[] = {
      {"empty name", [](Bound& t) { t.spec.datasets.push_back({"", {}}); },
       "buildBoundIR: datasets[1].name must not be empty"},
      {"duplicate", [](Bound& t) { t.spec.datasets.push_back({"pts", {}}); },
       "buildBoundIR: duplicate dataset name 'pts'"},
      {"null buffer", [](Bound& t) { t.attach("x", nullptr, 2); },
       "buildBoundIR: data buffer for 'pts.x' is null but count is non-zero"},
      {"string as number",
       [](Bound& t) { t.store[{"pts", "x"}] = DataView::over(t.names, 3, ColumnKind::string); },
       "buildBoundIR: type mismatch for 'pts.x' (schema='number', provided='string')"},
      {"number as boolean", [](Bound& t) { t.attach("b", t.xs, 3); },
       "buildBoundIR: type mismatch for 'pts.b' (schema='boolean', provided='number')"},
      {"unset kind", [](Bound& t) { t.store[{"pts", "s"}] = DataView{}; },
       "buildBoundIR: type mismatch for 'pts.s' (schema='string', provided='unknown')"},
      {"lengths", [](Bound& t) { t.attach("x", t.xs, 3), t.attach("y", t.four, 4); },
       "buildBoundIR: inconsistent vector lengths in dataset 'pts'"},
      {"too many rows", [](Bound& t) { t.attach("x", t.xs, std::uint64_t{1} << 32); },
       "buildBoundIR: dataset 'pts' row count exceeds uint32"},
  };
  // A fresh fixture per case keeps one case's change from reaching the next.
  for (const Case& c : cases) {
    Bound t;
    c.prepare(t);
    expectThrow<std::runtime_error>([&] { buildBoundIR(t.spec, t.store); }, c.message);
  }
}

TEST(BoundIR, LayerErrors) {
  Bound t;
  struct Case {
    void (*prepare)(Bound&);
    const char* message;
  };
  // Messages name the layer by panel and layer index and the mapping path of the bad channel; the
  // type 'Scatter' is rejected, so type names are matched case by case.
  const Case cases[] = {
      {[](Bound& t) { t.addScatter("x", "y").dataset = "ghost"; },
       "buildBoundIR: unknown dataset 'ghost' used at panels[0].layers[0]"},
      {[](Bound& t) { t.addScatter("x", "y"), t.addScatter("q", "y"); },
       "buildBoundIR: field 'q' at 'panels[0].layers[1].mapping.x.field' is not declared in dataset schema 'pts'"},
      {[](Bound& t) { t.addScatter("x", "y").scatterMapping.color.field = "hue"; },
       "buildBoundIR: field 'hue' at 'panels[0].layers[0].mapping.color.field' is not declared in dataset schema "
       "'pts'"},
      {[](Bound& t) { t.addScatter("x", "y").scatterMapping.label.field = "L"; },
       "buildBoundIR: field 'L' at 'panels[0].layers[0].mapping.label.field' is not declared in dataset schema 'pts'"},
      {[](Bound& t) {
         // The histogram ignores its empty scatter channels; only its own mapping is checked, and
         // its color field is the one reported.
         LayerSpec& l = t.addScatter("", "");
         l.type = "histogram";
         l.histogramMapping.data.field = "x";
         l.histogramMapping.color.field = "zz";
       },
       "buildBoundIR: field 'zz' at 'panels[0].layers[0].mapping.color.field' is not declared in dataset schema 'pts'"},
      {[](Bound& t) { t.addScatter("x", "y").type = "Scatter"; },
       "buildBoundIR: unsupported layer type 'Scatter' at 'panels[0].layers[0].type'"},
  };
  // x and y are attached first, so each error comes from the single change the case makes.
  for (const Case& c : cases) {
    Bound t;
    t.attach("x", t.xs, 3);
    t.attach("y", t.ys, 3);
    c.prepare(t);
    expectThrow<std::runtime_error>([&] { buildBoundIR(t.spec, t.store); }, c.message);
  }
}

}  // namespace
}  // namespace Tarquell
