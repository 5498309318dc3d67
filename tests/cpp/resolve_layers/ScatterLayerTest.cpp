/*
 * Tests resolveScatterLayer together with the helpers its results are checked against: mapToPixel,
 * interpolateColor and jitterOffset. The fixture binds a three-row dataset of x and y columns and
 * runs the layer into a 200 x 100 rect at (100, 50). It returns the marker batches and checks that
 * z-index and opacity pass through unchanged. Tests cover default styling, how colour, size and
 * label mappings split markers into batches in order of first appearance, the mean point, and
 * which error wins when several apply. They also check that placement matches mapToPixel bit for
 * bit and is the same on any number of worker threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "resolve/ScatterLayer.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using layers_test::expectRuntimeError;
using layers_test::numberColumn;
using layers_test::stringColumn;

TEST(MapToPixel, LinearMappingAndFlip) {
  const struct {
    double value;
    AxisDomain domain;
    bool flip;
    float expected;
  } cases[] = {
      {0.0, {0, 10}, false, 100.0f},  {10.0, {0, 10}, false, 300.0f}, {2.5, {0, 10}, false, 150.0f},
      {0.0, {0, 10}, true, 300.0f},   {-5.0, {0, 10}, false, 0.0f},   {3.0, {3, 3}, false, 200.0f},
      {99.0, {3, 3}, true, 200.0f},   {7.0, {10, 0}, false, 160.0f},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapToPixel(c.value, c.domain, 100.0f, 200.0f, c.flip), c.expected) << c.value;
  }
}

// t is clamped to [0, 1] and NaN yields the start colour. Each channel rounds halves away from
// zero, so 127.5 becomes 128 and 0.25 * 255 = 63.75 becomes 64.
TEST(InterpolateColor, ClampsAndRoundsHalfAway) {
  const Rgba black{0, 0, 0, 0}, white{255, 255, 255, 255};
  const struct {
    Rgba from, to;
    double t;
    Rgba expected;
  } cases[] = {
      {black, white, 0.5, {128, 128, 128, 128}},
      {black, white, -1.0, black},
      {black, white, 2.0, white},
      {{10, 11, 200, 0}, {11, 10, 100, 255}, 0.5, {11, 11, 150, 128}},
      {{0, 0, 0, 255}, {255, 0, 0, 255}, 0.25, {64, 0, 0, 255}},
      {black, white, std::numeric_limits<double>::quiet_NaN(), black},
  };
  for (const auto& c : cases) EXPECT_EQ(interpolateColor(c.from, c.to, c.t), c.expected) << c.t;
}

// The offset depends only on row, seed and amplitude: repeated calls agree, the result stays
// within half the amplitude (5 for 10), and a zero amplitude gives 0 even for a large row.
TEST(JitterOffset, ReferenceValuesAndBounds) {
  EXPECT_NEAR(jitterOffset(0, 0x517cc1b7u, 1.0f), -0.415313f, 1e-6f);
  EXPECT_NEAR(jitterOffset(1, 0x517cc1b7u, 1.0f), -0.107170f, 1e-6f);
  EXPECT_NEAR(jitterOffset(0, 0xa4f3929du, 1.0f), -0.421602f, 1e-6f);
  EXPECT_EQ(jitterOffset(12345, 0x517cc1b7u, 0.0f), 0.0f);
  for (std::uint32_t row : {0u, 1u, 2u, 1000u, 4294967295u}) {
    const float o = jitterOffset(row, 0x517cc1b7u, 10.0f);
    EXPECT_LE(std::fabs(o), 5.0f);
    EXPECT_EQ(o, jitterOffset(row, 0x517cc1b7u, 10.0f));
  }
}

namespace {

// Path prefix that every expected error message in this file uses for the layer that run resolves.
const std::string kScatterLayer = "panels[0].layers[1]";

// x and y both hold 0, 5, 10, so in the rect below x maps to 100, 200, 300 and y, which grows
// downwards, to 150, 100, 50.
class ScatterLayerTest : public ::testing::Test {
 protected:
  std::vector<double> xs{0, 5, 10};
  std::vector<double> ys{0, 5, 10};
  LayerSpec layer;
  BoundLayer bound;
  ScatterBinding binding;
  std::vector<BoundDataset> datasets;
  AxisDomain xDomain{0, 10};
  AxisDomain yDomain{0, 10};
  RectF rect{100, 50, 200, 100};
  AxisSpec xAxis, yAxis;

  void SetUp() override {
    bound.zIndex = 3;
    bound.opacity = 0.5f;
    binding.x = 0;
    binding.y = 1;
    datasets = {BoundDataset{3, {numberColumn(xs), numberColumn(ys)}}};
  }

  // Appends a column to the only dataset and returns its field index, ready to bind as a colour,
  // size or label channel.
  std::uint32_t addColumn(const DataView& v) {
    datasets[0].fields.push_back(v);
    return static_cast<std::uint32_t>(datasets[0].fields.size() - 1);
  }

  // Resolves from the fixture's current state on each call, so a test can change fields and call
  // again; it returns only the scatter series' batches.
  std::vector<MarkerBatch> run() {
    const ResolvedLayer r = resolveScatterLayer(layer, bound, 0, 1, binding, datasets, xDomain, yDomain, rect, xAxis,
                                                yAxis);
    EXPECT_EQ(r.zIndex, 3);
    EXPECT_EQ(r.opacity, 0.5f);
    return std::get<ScatterSeries>(r.series).batches;
  }
};

}  // namespace

// Without mappings every row lands in one batch with the default shape, fill, size and stroke,
// holding a single fill and a single size for the whole batch; only the stroke width is set here.
TEST_F(ScatterLayerTest, OneBatchWithoutGroupingMappings) {
  layer.scatterStyle.strokeWidth = 2.0f;
  const auto batches = run();
  ASSERT_EQ(batches.size(), 1u);
  const MarkerBatch& b = batches[0];
  EXPECT_EQ(b.shape, MarkerShape::circle);
  EXPECT_EQ(b.positions, (std::vector<PointF>{{100, 150}, {200, 100}, {300, 50}}));
  EXPECT_EQ(b.fills, (std::vector<Rgba>{{0x33, 0x66, 0xcc, 255}}));
  EXPECT_EQ(b.sizes, std::vector<float>{12.0f});
  EXPECT_EQ(b.stroke, (Rgba{0x1f, 0x3f, 0x7f, 255}));
  EXPECT_EQ(b.strokeWidth, 2.0f);

  // Inverting y undoes the downward mapping, so y = 0 now sits at the top, 50.
  xAxis.invert = true;
  yAxis.invert = true;
  xDomain = {4, 4};  // a zero-width domain puts every marker on the centre line
  EXPECT_EQ(run()[0].positions, (std::vector<PointF>{{200, 50}, {200, 100}, {200, 150}}));
}

// With zero rows nothing is read or validated: the out-of-range x field, the unknown shape and the
// mean point cause no error and produce no batch.
TEST_F(ScatterLayerTest, EmptyDatasetReadsNothing) {
  datasets[0].rowCount = 0;
  binding.x = 42;
  layer.scatterStyle.markerShape = "star";
  layer.scatterStats.showMeanPoint = true;
  EXPECT_TRUE(run().empty());
}

// Two runs give identical positions, and each row's offset is jitterOffset of its row index, with
// one seed for x and another for y; rows 0 and 1 get different x offsets.
TEST_F(ScatterLayerTest, JitterIsPerRowAndStable) {
  layer.scatterConfig.jitterX = 10.0f;
  layer.scatterConfig.jitterY = 4.0f;
  const auto first = run();
  EXPECT_EQ(first[0].positions, run()[0].positions);
  const float bx[] = {100, 200, 300}, by[] = {150, 100, 50};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const PointF p = first[0].positions[i];
    EXPECT_EQ(p.x, bx[i] + jitterOffset(i, 0x517cc1b7u, 10.0f));
    EXPECT_EQ(p.y, by[i] + jitterOffset(i, 0xa4f3929du, 4.0f));
    EXPECT_LE(std::fabs(p.x - bx[i]), 5.0f);
  }
  EXPECT_NE(first[0].positions[0].x - 100.0f, first[0].positions[1].x - 200.0f);
}

// Rows group by their colour key in order of first appearance, so 'b' (rows 0 and 2, green) comes
// before 'a' (row 1, red). The type is trimmed and matched without case, and an empty type counts
// as bins.
TEST_F(ScatterLayerTest, ColorBinsGroupByFirstAppearance) {
  const std::vector<std::string> kinds = {"b", "a", "b"};
  binding.color = addColumn(stringColumn(kinds));
  auto& m = layer.scatterMapping.color.mapping;
  m.categories = {"a", "b"};
  m.values = {"#ff0000", "#00ff00", "not a colour"};  // entries beyond the categories are ignored
  for (const char* type : {"bins", " Bins ", ""}) {
    m.type = type;
    const auto batches = run();
    ASSERT_EQ(batches.size(), 2u) << type;
    EXPECT_EQ(batches[0].fills, (std::vector<Rgba>{{0, 255, 0, 255}}));
    EXPECT_EQ(batches[0].positions, (std::vector<PointF>{{100, 150}, {300, 50}}));
    EXPECT_EQ(batches[0].sizes, std::vector<float>{12.0f});
    EXPECT_EQ(batches[1].fills, (std::vector<Rgba>{{255, 0, 0, 255}}));
    EXPECT_EQ(batches[1].positions, (std::vector<PointF>{{200, 100}}));
  }
}

TEST_F(ScatterLayerTest, ManyCategoryCombinationsKeepFirstAppearanceOrder) {
  // 300 x 300 colour/size combinations: more keys than a flat lookup table covers.
  const std::vector<int> colors = {5, 299, 5, 0};
  const std::vector<int> sizes = {7, 7, 7, 299};
  xs = {0, 1, 2, 3};
  ys = {0, 1, 2, 3};
  datasets = {BoundDataset{4, {numberColumn(xs), numberColumn(ys)}}};
  binding.color = addColumn(numberColumn(colors));
  binding.size = addColumn(numberColumn(sizes));
  auto& cm = layer.scatterMapping.color.mapping;
  auto& sm = layer.scatterMapping.size.mapping;
  sm.type = "bins";
  for (int k = 0; k < 300; ++k) {
    cm.categories.push_back(std::to_string(k));
    cm.values.push_back(k == 299 ? "#ffffff" : "#000000");
    sm.categories.push_back(std::to_string(k));
    sm.values.push_back(static_cast<float>(k));
  }
  const auto batches = run();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].positions.size(), 2u);
  EXPECT_EQ(batches[0].sizes, std::vector<float>{7.0f});
  EXPECT_EQ(batches[1].fills, (std::vector<Rgba>{{255, 255, 255, 255}}));
  EXPECT_EQ(batches[1].positions.size(), 1u);
  EXPECT_EQ(batches[2].sizes, std::vector<float>{299.0f});
}

// The label channel only chooses the shape, trimmed and matched without case, while fill and size
// keep their defaults; row order makes 'y' (triangle) the first batch.
TEST_F(ScatterLayerTest, LabelChannelChoosesShapes) {
  const std::vector<std::string> labels = {"y", "x", "y"};
  binding.label = addColumn(stringColumn(labels));
  layer.scatterMapping.label.mapping = {{"x", "y"}, {"square", " Triangle "}};
  const auto batches = run();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].shape, MarkerShape::triangle);
  EXPECT_EQ(batches[0].positions.size(), 2u);
  EXPECT_EQ(batches[1].shape, MarkerShape::square);
  for (const MarkerBatch& b : batches) {
    EXPECT_EQ(b.fills, (std::vector<Rgba>{{0x33, 0x66, 0xcc, 255}}));
    EXPECT_EQ(b.sizes, std::vector<float>{12.0f});
  }
}

// Batches follow the size key: 2 (rows 0 and 2, size 8) comes before 1 (row 1, size 4). A
// contiguous colour gives each marker its own fill: heat 0 and 10 hit the ends, and 5 sits
// halfway, giving 127.5, rounded to 128, per channel and an alpha of (255 + 128) / 2 = 191.5,
// rounded to 192.
TEST_F(ScatterLayerTest, ContiguousColorWithSizeBins) {
  const std::vector<int> heat = {0, 5, 10};
  const std::vector<double> sizeKeys = {2, 1, 2};
  binding.color = addColumn(numberColumn(heat));
  binding.size = addColumn(numberColumn(sizeKeys));
  layer.scatterMapping.color.mapping = {"CONTIGUOUS", {}, {}, "#000000", "#ffffff80"};
  layer.scatterMapping.size.mapping = {"bins", {"1", "2"}, {4.0f, 8.0f}, 0.0f, 0.0f};
  const auto batches = run();
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_EQ(batches[0].sizes, std::vector<float>{8.0f});
  EXPECT_EQ(batches[0].fills, (std::vector<Rgba>{{0, 0, 0, 255}, {255, 255, 255, 128}}));
  EXPECT_EQ(batches[1].sizes, std::vector<float>{4.0f});
  EXPECT_EQ(batches[1].fills, (std::vector<Rgba>{{128, 128, 128, 192}}));
}

// Sizes map linearly from the column's min..max onto minValue..maxValue, so 5 lands at 7.5; each
// marker gets its own size, but the batch keeps a single fill.
TEST_F(ScatterLayerTest, ContiguousSizes) {
  std::vector<double> v = {0, 5, 10};
  binding.size = addColumn(numberColumn(v));
  auto& m = layer.scatterMapping.size.mapping;
  const struct {
    std::vector<double> values;
    float minValue, maxValue;
    std::vector<float> expected;
  } cases[] = {
      {{0, 5, 10}, 3, 12, {3, 7.5f, 12}},
      {{0, 5, 10}, 12, 3, {12, 7.5f, 3}},  // reversed scale
      {{4, 4, 4}, 3, 12, {3, 3, 3}},       // no spread: every marker gets minValue
  };
  for (const auto& c : cases) {
    // Assigning v changes the data the bound column yields on the next run, as the third case's
    // expected sizes show.
    v = c.values;
    m.minValue = c.minValue;
    m.maxValue = c.maxValue;
    const auto batches = run();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].sizes, c.expected);
    EXPECT_EQ(batches[0].fills.size(), 1u);
  }

  // Equal colour values paint every marker with minValue.
  const std::vector<float> same = {2, 2, 2};
  binding.color = addColumn(numberColumn(same));
  layer.scatterMapping.color.mapping = {"contiguous", {}, {}, "#102030", "#ffffff"};
  EXPECT_EQ(run()[0].fills, std::vector<Rgba>(3, Rgba{0x10, 0x20, 0x30, 255}));
}

// The mean of the rows, (5, 5), maps to (200, 100) and is not jittered although jitterX is set; it
// forms its own final batch with the mean-point defaults shown.
TEST_F(ScatterLayerTest, MeanPointComesLastWithoutJitter) {
  layer.scatterConfig.jitterX = 8.0f;
  layer.scatterStats.showMeanPoint = true;
  const auto batches = run();
  ASSERT_EQ(batches.size(), 2u);
  const MarkerBatch& mean = batches[1];
  EXPECT_EQ(mean.shape, MarkerShape::diamond);
  EXPECT_EQ(mean.positions, (std::vector<PointF>{{200, 100}}));
  EXPECT_EQ(mean.fills, (std::vector<Rgba>{{0xff, 0x66, 0x33, 255}}));
  EXPECT_EQ(mean.stroke, (Rgba{0xaa, 0x33, 0x11, 255}));
  EXPECT_EQ(mean.sizes, std::vector<float>{10.0f});
  EXPECT_EQ(mean.strokeWidth, 1.0f);
}

// Each case starts from a reset fixture and changes one or two things. Where two faults are set,
// the message shows which is checked first: y data before the marker shape, x before y, shape
// before fill colour, fill before stroke, and for the mean point its shape, then stroke, then
// fill.
TEST_F(ScatterLayerTest, Errors) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::string> words = {"a", "b", "a"};
  const std::vector<double> two = {1, 2};
  const std::string colorMap = kScatterLayer + ".mapping.color.colorMapping-scatter";
  const std::string sizeMap = kScatterLayer + ".mapping.size.sizeMapping-scatter";
  const std::string labelMap = kScatterLayer + ".mapping.label.labelMapping-scatter";
  auto colorOn = [&](const DataView& v, ColorMapping m) {
    binding.color = addColumn(v);
    layer.scatterMapping.color.mapping = std::move(m);
  };
  auto sizeOn = [&](const DataView& v, SizeMapping m) {
    binding.size = addColumn(v);
    layer.scatterMapping.size.mapping = std::move(m);
  };
  const struct {
    std::function<void()> setup;
    std::string message;
  } cases[] = {
      {[&] { binding.datasetIndex = 1; }, "resolvePlotIR: scatter dataset index out of range at " + kScatterLayer},
      {[&] { binding.y = 2; }, "resolvePlotIR: scatter x/y field index out of range at " + kScatterLayer},
      {[&] { datasets[0].fields[1] = stringColumn(words); },
       "resolvePlotIR: scatter x/y fields must be numeric at '" + kScatterLayer + "'"},
      {[&] {
         ys[2] = nan;
         layer.scatterStyle.markerShape = "star";
       },
       "resolvePlotIR: non-finite numeric value at '" + kScatterLayer + ".mapping.y.field'"},
      {[&] {
         xs[1] = nan;
         ys[1] = nan;
       },
       "resolvePlotIR: non-finite numeric value at '" + kScatterLayer + ".mapping.x.field'"},
      {[&] { datasets[0].fields[1] = numberColumn(two); },
       "resolvePlotIR: scatter x/y field size mismatch at '" + kScatterLayer + "'"},
      {[&] {
         layer.scatterStyle.markerShape = "star";
         layer.scatterStyle.fillColor = "#zzzzzz";
       },
       "resolvePlotIR: unsupported marker shape 'star' at '" + kScatterLayer + ".style.markerShape'"},
      {[&] {
         layer.scatterStyle.fillColor = "#zzzzzz";
         layer.scatterStyle.strokeColor = "";
       },
       "resolvePlotIR: '" + kScatterLayer + ".style.fillColor' has invalid color '#zzzzzz'"},
      {[&] { layer.scatterStyle.strokeColor = ""; },
       "resolvePlotIR: '" + kScatterLayer + ".style.strokeColor' color must not be empty"},
      {[&] { layer.scatterStyle.markerSize = -1.0f; },
       "resolvePlotIR: scatter marker size must be non-negative at '" + kScatterLayer + ".style.markerSize'"},
      {[&] { binding.color = 9; }, "resolvePlotIR: scatter color field index out of range at '" + kScatterLayer + "'"},
      {[&] { colorOn(stringColumn(words), {"bins", {"a", "b"}, {"#000000"}, "", ""}); },
       "resolvePlotIR: color bins categories exceed values at '" + colorMap + "'"},
      {[&] { colorOn(stringColumn(words), {"bins", {"a", "b"}, {"#000000", "red"}, "", ""}); },
       "resolvePlotIR: '" + colorMap + ".values[1]' color must start with '#'"},
      {[&] { colorOn(stringColumn(words), {"bins", {"a"}, {"#000000"}, "", ""}); },
       "resolvePlotIR: value 'b' at row 1 does not match any string bin category at '" + colorMap + "'"},
      {[&] { colorOn(stringColumn(words), {"contiguous", {}, {}, "#000000", "#ffffff"}); },
       "resolvePlotIR: contiguous color mapping requires numeric data at '" + kScatterLayer + ".mapping.color.field'"},
      {[&] { colorOn(numberColumn(two), {"contiguous", {}, {}, "#000000", "#ffffff"}); },
       "resolvePlotIR: contiguous color field size mismatch at '" + kScatterLayer + "'"},
      {[&] { colorOn(numberColumn(xs), {"contiguous", {}, {}, "#00000", "#ffffff"}); },
       "resolvePlotIR: '" + colorMap + ".minValue' color must be '#RRGGBB' or '#RRGGBBAA' (got '#00000')"},
      {[&] { colorOn(numberColumn(xs), {"contiguous", {}, {}, "#000000", "ffffff"}); },
       "resolvePlotIR: '" + colorMap + ".maxValue' color must start with '#'"},
      {[&] { colorOn(numberColumn(xs), {"gradient", {}, {}, "#000000", "#ffffff"}); },
       "resolvePlotIR: unsupported scatter color mapping type 'gradient' at '" + colorMap + ".type'"},
      {[&] { binding.size = 9; }, "resolvePlotIR: scatter size field index out of range at '" + kScatterLayer + "'"},
      {[&] { sizeOn(stringColumn(words), {"bins", {"a", "b"}, {1.0f}, 0, 0}); },
       "resolvePlotIR: size bins categories exceed values at '" + sizeMap + "'"},
      {[&] { sizeOn(stringColumn(words), {"contiguous", {}, {}, 1, 2}); },
       "resolvePlotIR: contiguous size mapping requires numeric data at '" + kScatterLayer + ".mapping.size.field'"},
      {[&] { sizeOn(numberColumn(two), {"contiguous", {}, {}, 1, 2}); },
       "resolvePlotIR: contiguous size field size mismatch at '" + kScatterLayer + "'"},
      {[&] { sizeOn(numberColumn(xs), {" Linear ", {}, {}, 1, 2}); },
       "resolvePlotIR: unsupported scatter size mapping type ' Linear ' at '" + sizeMap + ".type'"},
      {[&] { binding.label = 9; }, "resolvePlotIR: scatter label field index out of range at '" + kScatterLayer + "'"},
      {[&] {
         // Two label categories with only one shape fail before any shape text is parsed.
         binding.label = addColumn(stringColumn(words));
         layer.scatterMapping.label.mapping = {{"a", "b"}, {"circle"}};
       },
       "resolvePlotIR: label bins categories exceed values at '" + labelMap + "'"},
      {[&] {
         // A bad shape in the label mapping is reported with its index in the path.
         binding.label = addColumn(stringColumn(words));
         layer.scatterMapping.label.mapping = {{"a", "b"}, {"star", "circle"}};
       },
       "resolvePlotIR: unsupported marker shape 'star' at '" + labelMap + ".values[0]'"},
      {[&] {
         layer.scatterStats.showMeanPoint = true;
         layer.scatterStats.meanPointShape = "dot";
         layer.scatterStats.meanPointStrokeColor = "#1";
       },
       "resolvePlotIR: unsupported marker shape 'dot' at '" + kScatterLayer + ".stats.meanPointShape'"},
      {[&] {
         layer.scatterStats.showMeanPoint = true;
         layer.scatterStats.meanPointStrokeColor = "#1";
         layer.scatterStats.meanPointColor = "#2";
       },
       "resolvePlotIR: '" + kScatterLayer + ".stats.meanPointStrokeColor' color must be '#RRGGBB' or '#RRGGBBAA' (got '#1')"},
      {[&] {
         layer.scatterStats.showMeanPoint = true;
         layer.scatterStats.meanPointColor = "#2";
       },
       "resolvePlotIR: '" + kScatterLayer + ".stats.meanPointColor' color must be '#RRGGBB' or '#RRGGBBAA' (got '#2')"},
  };
  // Keeps the original columns so that each case restores them before its setup edits xs or ys.
  const std::vector<double> x0 = xs, y0 = ys;
  for (const auto& c : cases) {
    xs = x0;
    ys = y0;
    // Layer and binding are reset completely, and the dataset is rebuilt from xs and ys, so a
    // setup's edits to those vectors reach the run.
    layer = LayerSpec{};
    binding = ScatterBinding{};
    binding.x = 0;
    binding.y = 1;
    datasets = {BoundDataset{3, {numberColumn(xs), numberColumn(ys)}}};
    c.setup();
    expectRuntimeError([&] { run(); }, c.message);
  }
}

// Columns of doubles on two linear axes without jitter place x and y together, two lanes of
// one vector: every position, bit for bit (-0.0 included), must be mapToPixel's for each
// coordinate, in every flip, on one thread and several, as for columns of floats.
TEST_F(ScatterLayerTest, PairedPlacementMatchesMapToPixelBitForBit) {
  std::mt19937_64 random(17);
  std::normal_distribution<double> normal(0.0, 50.0);
  // Signed zeros, tiny and huge magnitudes and -1e-310, which is subnormal as a double, join 3000
  // normal draws.
  xs = {0.0, -0.0, -3000.0, 2500.0, 1e-300, -1e-300, 1e300, 7.25};
  ys = {-0.0, 0.0, -2.0, 3.0, 0.5, -1e-310, -1e300, 2.0};
  for (int i = 0; i < 3000; ++i) {
    xs.push_back(normal(random) * 20.0);
    ys.push_back(normal(random) * 1e-2);
  }
  std::vector<float> xf, yf;  // the same values where a float holds them
  // Clamping to ±1e30 keeps each value inside float range before the cast, since converting a
  // double outside that range to float is undefined behaviour.
  for (const double v : xs) xf.push_back(static_cast<float>(std::clamp(v, -1e30, 1e30)));
  for (const double v : ys) yf.push_back(static_cast<float>(std::clamp(v, -1e30, 1e30)));
  const auto n = static_cast<std::uint32_t>(xs.size());
  // Compares exact bit patterns, so -0.0 and +0.0 count as different.
  const auto bits = [](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, 4);
    return b;
  };
  const struct {
    AxisDomain x, y;
    RectF rect;
  } setups[] = {{{-3000, 2500}, {-2, 3}, {100, 50, 200, 100}},
                {{0, 1e-3}, {-1e-300, 0}, {0, 0, 1199, 799}},
                {{-7.5, 1e300}, {-0.0, 2.0}, {-0.0f, 10.5f, 0.0f, 3.25f}}};
  // Three domain and rect setups, each run in all four invert combinations chosen by the two bits
  // of flips, with double and float columns and on one and three threads.
  for (const auto& setup : setups) {
    xDomain = setup.x;
    yDomain = setup.y;
    rect = setup.rect;
    for (int flips = 0; flips < 4; ++flips) {
      xAxis.invert = (flips & 1) != 0;
      yAxis.invert = (flips & 2) != 0;
      for (const bool doubles : {true, false}) {
        datasets = {BoundDataset{n, doubles ? std::vector<DataView>{numberColumn(xs), numberColumn(ys)}
                                            : std::vector<DataView>{numberColumn(xf), numberColumn(yf)}}};
        for (const unsigned threads : {1u, 3u}) {
          // Holds the thread count for the runs inside this scope.
          const ScopedParallelPolicy policy({threads, 0});
          const auto batches = run();
          ASSERT_EQ(batches[0].positions.size(), n);
          for (std::uint32_t i = 0; i < n; ++i) {
            // Float data is widened to double before mapping, which is exact, so both column types
            // share one expectation.
            const double x = doubles ? xs[i] : double{xf[i]}, y = doubles ? ys[i] : double{yf[i]};
            // The zero-amplitude jitter is added because even adding a zero offset can change the
            // sign of a -0.0 result, which the bitwise check would see; y passes the opposite flip
            // since screen y grows downwards.
            const float ex = mapToPixel(x, xDomain, rect.x, rect.width, xAxis.invert) + jitterOffset(i, 1, 0.0f);
            const float ey = mapToPixel(y, yDomain, rect.y, rect.height, !yAxis.invert) + jitterOffset(i, 2, 0.0f);
            const PointF p = batches[0].positions[i];
            ASSERT_TRUE(bits(p.x) == bits(ex) && bits(p.y) == bits(ey))
                << "row " << i << " flips " << flips << (doubles ? " doubles " : " floats ") << threads << " threads";
          }
        }
      }
    }
  }
}

// Large columns are placed in chunks on several threads (forced here for a small one): every
// position, the mean point's row-order sums and the first error are those of one thread.
TEST_F(ScatterLayerTest, PositionsFromThreadsMatchOneThread) {
  std::mt19937_64 random(3);
  std::normal_distribution<double> normal(0.0, 1e3);
  xs.clear();
  ys.clear();
  for (int i = 0; i < 5003; ++i) {
    xs.push_back(normal(random));
    ys.push_back(normal(random) * 1e-3);
  }
  // 5003 rows, a count that 2, 3 and 8 do not divide, with jitter and the mean point turned on.
  datasets = {BoundDataset{static_cast<std::uint32_t>(xs.size()), {numberColumn(xs), numberColumn(ys)}}};
  xDomain = {-3000, 2500};
  yDomain = {-2, 3};
  yAxis.invert = true;
  layer.scatterConfig.jitterX = 3.0f;
  layer.scatterStats.showMeanPoint = true;
  std::vector<MarkerBatch> serial;
  {
    // The one-thread run is the reference; both the placed markers and the mean point must match
    // it.
    const ScopedParallelPolicy one({1, 0});
    serial = run();
  }
  ASSERT_EQ(serial.size(), 2u);
  for (const unsigned threads : {2u, 3u, 8u}) {
    const ScopedParallelPolicy many({threads, 0});
    const auto batches = run();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].positions, serial[0].positions) << threads << " threads";
    EXPECT_EQ(batches[1].positions, serial[1].positions) << threads << " threads";
  }
  // A NaN in y after one in x: x is read first, on any number of threads.
  xs[4000] = std::numeric_limits<double>::quiet_NaN();
  ys[10] = std::numeric_limits<double>::infinity();
  // The NaN at row 4000 of x is reported even though the infinity in y comes earlier, at row 10,
  // so the whole x column is checked first.
  for (const unsigned threads : {1u, 3u}) {
    const ScopedParallelPolicy scoped({threads, 0});
    expectRuntimeError([&] { run(); }, "resolvePlotIR: non-finite numeric value at '" + kScatterLayer +
                                           ".mapping.x.field'");
  }
}
