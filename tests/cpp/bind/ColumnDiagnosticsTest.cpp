/*
 * Tests the two column diagnostics: findUndeclaredColumns reports attached columns that no schema
 * field declares, with close declared names as suggestions, and findLayersWithoutColumns reports
 * visible, fully mapped layers whose required field has no column. A fixture with datasets 'pts'
 * and 'other' and one visible panel sets up each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bind/ColumnDiagnostics.h"

namespace Tarquell {
namespace {

using Messages = std::vector<std::string>;

// Datasets "pts" (x, y, z) and "other" (v); one visible panel.
struct Diagnostics : testing::Test {
  Diagnostics() {
    spec.datasets.push_back({"pts", {{"x", FieldType::number}, {"y", FieldType::number}, {"z", FieldType::number}}});
    spec.datasets.push_back({"other", {{"v", FieldType::number}}});
    spec.panels.emplace_back();
  }
  void attach(const std::string& dataset, const std::string& field) {
    store[{dataset, field}] = DataView::over(values, 2, ColumnKind::number);
  }
  // Sets both scatter x and histogram data to `first`, so one helper builds either layer type; the
  // expected messages show only the mapping of the layer's type being read.
  LayerSpec& addLayer(const std::string& type, const std::string& first, const std::string& second = "") {
    LayerSpec layer;
    layer.type = type;
    layer.dataset = "pts";
    layer.scatterMapping.x.field = first;
    layer.scatterMapping.y.field = second;
    layer.histogramMapping.data.field = first;
    spec.panels[0].layers.push_back(layer);
    return spec.panels[0].layers.back();
  }
  PlotSpec spec;
  DatasetStore store;
  const double values[2] = {1, 2};
};

TEST_F(Diagnostics, UndeclaredColumnsAreNamedWithTheClosestDeclaredNames) {
  attach("pts", "x");
  attach("pts", "xx");
  attach("otter", "v");
  attach("nothing", "alike");
  // 'pts.x' is declared and gives no message. Suggestions list the closest name first ('pts.x'
  // before 'pts.z' and 'pts.y'), and 'nothing.alike' resembles nothing, so it gets none.
  EXPECT_EQ(findUndeclaredColumns(spec, store),
            (Messages{"column 'nothing.alike' is attached but the template declares no such field",
                      "column 'otter.v' is attached but the template declares no such field; did you mean 'other.v'?",
                      "column 'pts.xx' is attached but the template declares no such field; did you mean 'pts.x', "
                      "'pts.z' or 'pts.y'?"}));
}

TEST_F(Diagnostics, LayersWhoseRequiredFieldHasNoColumn) {
  attach("pts", "x");
  addLayer("scatter", "x", "y");               // y has no column
  addLayer("histogram", "z");                  // data has no column
  addLayer("scatter", "x", "y").visible = false;
  addLayer("scatter", "", "y");                // not fully mapped: not a missing column
  addLayer("histogram", "x");                  // fine
  EXPECT_EQ(findLayersWithoutColumns(spec, store),
            (Messages{"panels[0].layers[0] draws nothing: field 'pts.y' (mapping.y.field) has no column attached",
                      "panels[0].layers[1] draws nothing: field 'pts.z' (mapping.data.field) has no column attached"}));
  // Hiding the panel silences every layer in it, including the two reported above.
  spec.panels[0].visible = false;
  EXPECT_EQ(findLayersWithoutColumns(spec, store), Messages{});
}

TEST_F(Diagnostics, CompleteDataSaysNothing) {
  attach("pts", "x");
  attach("pts", "y");
  addLayer("scatter", "x", "y");
  // Both lists are empty when every attached column is declared and every required field has a
  // column.
  EXPECT_EQ(findUndeclaredColumns(spec, store), Messages{});
  EXPECT_EQ(findLayersWithoutColumns(spec, store), Messages{});
}

}  // namespace
}  // namespace Tarquell
