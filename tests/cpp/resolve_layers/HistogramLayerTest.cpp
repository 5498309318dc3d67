/*
 * Tests the histogram layer in two stages: precomputeHistogram turns a numeric column, and
 * optionally a string colour column, into bin edges, per-category bin values, mean, median and the
 * largest value, and resolveHistogramLayer turns that result, the axis domains and a pixel
 * rectangle into bars and stat lines. The fixture keeps one dataset built from `data`, so a test
 * that changes `data` must call resetData before precomputing. colorBy adds the colour column as
 * field 1 and points the binding at it. Error tests rebuild the layer and binding for each case
 * and match the exact message, whose key path is under kHistogramLayer. Binning under several
 * thread policies is checked against a literal per-value rule.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <cmath>
#include <string>
#include <vector>

#include "LayerTestSupport.h"
#include "resolve/HistogramLayer.h"
#include "scene/WorkerThreads.h"

using namespace Tarquell;
using layers_test::expectRuntimeError;
using layers_test::numberColumn;
using layers_test::stringColumn;

namespace {

// The key path in every message; it matches the panel index 1 and layer index 0 that precompute
// and resolve pass.
const std::string kHistogramLayer = "panels[1].layers[0]";

class HistogramLayerTest : public ::testing::Test {
 protected:
  // With four bins over [0, 4], each of these values lands in its own bin, giving counts 1, 1, 1,
  // 1.
  std::vector<double> data{0, 1, 2, 4};
  LayerSpec layer;
  BoundLayer bound;
  HistogramBinding binding;
  std::vector<BoundDataset> datasets;
  // The x domain [0, 4] over 400 px is 100 px per data unit, and the y domain [0, 2] over 200 px
  // is 100 px per count, which the expected rectangles below rely on.
  AxisDomain xDomain{0, 4};
  AxisDomain yDomain{0, 2};
  RectF rect{0, 0, 400, 200};
  AxisSpec xAxis, yAxis;

  void SetUp() override {
    layer.type = "histogram";
    layer.histogramConfig.binCount = 4;
    // Distinctive values, so that resolve can check they pass unchanged into the ResolvedLayer.
    bound.zIndex = -2;
    bound.opacity = 0.25f;
    resetData();
  }

  // Rebuilds the single dataset from the current `data`, with data.size() as its row count. It
  // also drops any colour column that colorBy added, so colorBy must come after it.
  void resetData() {
    datasets = {BoundDataset{static_cast<std::uint32_t>(data.size()), {numberColumn(data)}}};
  }

  // The column becomes field 1, right after the data field 0. Categories and values pair by
  // position, so categories[i] is drawn with values[i].
  void colorBy(const std::vector<std::string>& column, std::vector<std::string> categories,
               std::vector<std::string> values) {
    datasets[0].fields.push_back(stringColumn(column));
    binding.color = 1;
    layer.histogramMapping.color.mapping.categories = std::move(categories);
    layer.histogramMapping.color.mapping.values = std::move(values);
  }

  // Panel 1 and layer 0 are the indices the messages report.
  HistogramPrecompute precompute() { return precomputeHistogram(layer, binding, datasets, 1, 0); }

  // Every resolve also checks the z-index and opacity pass-through. std::get throws if the series
  // is not a HistogramSeries.
  HistogramSeries resolve(const HistogramPrecompute& pre) {
    const ResolvedLayer r =
        resolveHistogramLayer(layer, bound, 1, 0, binding, xDomain, yDomain, rect, xAxis, yAxis, pre);
    EXPECT_EQ(r.zIndex, -2);
    EXPECT_EQ(r.opacity, 0.25f);
    return std::get<HistogramSeries>(r.series);
  }
};

// at() throws on a missing series instead of reading past the end.
std::vector<double> seriesValues(const HistogramPrecompute& p, std::size_t s = 0) { return p.bins.at(s).values; }

}  // namespace

TEST_F(HistogramLayerTest, EdgesAndCounts) {
  // Worked cases. {10, 10} spans [5, 15], so two bins have edges 5, 10, 15, and both values sit on
  // the inner edge 10, giving 0, 2. {-4} spans [-6, -2], and -4 on the inner edge goes up, giving
  // 0, 1. In the last case 0.999 stays in [0, 1), 1 and 1.5 fall in [1, 2), and the maximum 3
  // joins the last bin, giving 3, 2, 1.
  const struct {
    std::vector<double> data;
    std::uint32_t binCount;
    std::vector<double> edges;
    std::vector<double> counts;
  } cases[] = {
      // Inner edges belong to the upper bin, the maximum to the last bin.
      {{0, 1, 2, 4}, 4, {0, 1, 2, 3, 4}, {1, 1, 1, 1}},
      {{3, -1, 7}, 1, {-1, 7}, {3}},
      // One distinct value v: [v - |v|/2, v + |v|/2], or v -/+ 0.5 when |v| <= 1.
      {{10, 10}, 2, {5, 10, 15}, {0, 2}},
      {{0, 0, 0}, 1, {-0.5, 0.5}, {3}},
      {{-4}, 2, {-6, -4, -2}, {0, 1}},
      {{0, 0.5, 0.999, 1, 1.5, 3}, 3, {0, 1, 2, 3}, {3, 2, 1}},
  };
  for (const auto& c : cases) {
    data = c.data;
    resetData();
    layer.histogramConfig.binCount = c.binCount;
    const HistogramPrecompute p = precompute();
    EXPECT_EQ(p.edges, c.edges);
    ASSERT_EQ(p.bins.size(), 1u);
    // Category -1 marks the single series of a layer without colour.
    EXPECT_EQ(p.bins[0].category, -1);
    EXPECT_EQ(seriesValues(p), c.counts);
    EXPECT_TRUE(p.hasStats);
  }
}

// {10, 0, 0, 0, 100} has mean 110 / 5 = 22 and sorted middle value 0, which shows the median comes
// from the raw values. An even count averages the two middle values, so {4, 1, 3, 2} gives (2 + 3)
// / 2 = 2.5.
TEST_F(HistogramLayerTest, MeanAndMedianUseRawData) {
  const struct {
    std::vector<double> data;
    double mean, median;
  } cases[] = {
      {{3, 1, 2}, 2, 2}, {{4, 1, 3, 2}, 2.5, 2.5}, {{10, 0, 0, 0, 100}, 22, 0}, {{7}, 7, 7}, {{-1, 9}, 4, 4},
  };
  // The mean and the median are computed for the lines that show them.
  layer.histogramStats.showMeanLine = true;
  layer.histogramStats.showMedianLine = true;
  for (const auto& c : cases) {
    data = c.data;
    resetData();
    const HistogramPrecompute p = precompute();
    EXPECT_EQ(p.mean, c.mean);
    EXPECT_EQ(p.median, c.median);
  }
}

// With five values and bins of width 1, normalized divides each count by 5 and density divides by
// 5 times the width, so the two agree here. Cumulative modes keep a running sum, and
// 0.6000000000000001 is the double result of 0.2 + 0.4, so exact equality pins that order of
// addition.
TEST_F(HistogramLayerTest, ValueModes) {
  data = {0, 1, 1, 2, 4};  // counts 1, 2, 1, 1 over edges 0..4
  resetData();
  using V = HistogramValueMode;
  const struct {
    V mode;
    std::vector<double> values;
    double maxValue;
  } cases[] = {
      {V::count, {1, 2, 1, 1}, 2},
      {V::normalized, {0.2, 0.4, 0.2, 0.2}, 0.4},
      {V::density, {0.2, 0.4, 0.2, 0.2}, 0.4},
      {V::cumulativeCount, {1, 3, 4, 5}, 5},
      {V::cumulativeNormalized, {0.2, 0.6000000000000001, 0.8, 1}, 1},
  };
  for (const auto& c : cases) {
    layer.histogramConfig.valueMode = c.mode;
    const HistogramPrecompute p = precompute();
    EXPECT_EQ(seriesValues(p), c.values) << static_cast<int>(c.mode);
    // maxValue is the largest value after the mode is applied, which the value axis uses.
    EXPECT_EQ(p.maxValue, c.maxValue);
  }

  // Two bins of width 4 hold 4 and 1 rows. Density gives 4 / (5 * 4) = 0.2 and 1 / (5 * 4) = 0.05,
  // which shows the bin width divides.
  data = {0, 0, 0, 0, 8};
  resetData();
  layer.histogramConfig.valueMode = V::density;
  layer.histogramConfig.binCount = 2;
  EXPECT_EQ(seriesValues(precompute()), (std::vector<double>{0.2, 0.05}));
}

// Edges are 0, 1.5, 3. Rows 0 and 2 are 'a' in bins 0 and 1, row 1 is 'b' in bin 0, and row 3 is
// 'a' in bin 1. Normalized values divide by all 4 rows rather than by each category's own rows,
// giving a = 0.25, 0.5 and b = 0.25, 0.
TEST_F(HistogramLayerTest, ColorCategoriesShareTheRows) {
  data = {0, 1, 2, 3};
  resetData();
  const std::vector<std::string> kind = {"a", "b", "a", "a"};
  colorBy(kind, {"a", "b"}, {"#ff0000", "#0000ff"});
  layer.histogramConfig.binCount = 2;
  // The mapping type is accepted here with spaces and a capital letter, and further down as empty.
  // 'contiguous' and 'gradient' are refused in the error tests.
  layer.histogramMapping.color.mapping.type = " Bins ";

  layer.histogramConfig.valueMode = HistogramValueMode::normalized;
  HistogramPrecompute p = precompute();
  ASSERT_EQ(p.bins.size(), 2u);
  EXPECT_EQ(p.bins[0].category, 0);
  EXPECT_EQ(p.bins[1].category, 1);
  EXPECT_EQ(seriesValues(p, 0), (std::vector<double>{0.25, 0.5}));
  EXPECT_EQ(seriesValues(p, 1), (std::vector<double>{0.25, 0}));

  // Cumulative sums run per category: 'a' ends at 3 and 'b' at 1, and maxValue takes the largest
  // over both series.
  layer.histogramConfig.valueMode = HistogramValueMode::cumulativeCount;
  layer.histogramMapping.color.mapping.type = "";
  p = precompute();
  EXPECT_EQ(seriesValues(p, 0).back(), 3);
  EXPECT_EQ(seriesValues(p, 1).back(), 1);
  EXPECT_EQ(p.maxValue, 3);

  // Side by side: each category takes half of its bin, in category order; empty bins make no bar.
  layer.histogramConfig.valueMode = HistogramValueMode::count;
  // 100 px per unit makes each 1.5-wide bin 150 px, and each category gets 75 px of it. A count of
  // 1 is 100 px tall from the bottom, y 100 to 200, and a count of 2 fills the full 200 px. Bin 1
  // has no 'b' rows, so three bars remain.
  xDomain = {0, 3};
  yDomain = {0, 2};
  rect = {0, 0, 300, 200};
  const HistogramSeries s = resolve(precompute());
  ASSERT_EQ(s.bars.size(), 3u);
  EXPECT_EQ(s.bars[0].rect, (RectF{0, 100, 75, 100}));
  EXPECT_EQ(s.bars[0].fill, (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(s.bars[1].rect, (RectF{75, 100, 75, 100}));
  EXPECT_EQ(s.bars[1].fill, (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(s.bars[2].rect, (RectF{150, 0, 75, 200}));
  // The stroke colour and width come from the default style, since the test sets no style.
  EXPECT_EQ(s.bars[2].stroke, (Rgba{0x33, 0x55, 0xaa, 255}));
  EXPECT_EQ(s.bars[2].strokeWidth, 1.0f);
  EXPECT_TRUE(s.lines.empty());
}

TEST_F(HistogramLayerTest, BarsEmptyBinsAndLines) {
  data = {0, 0, 3, 4};  // counts 2, 0, 0, 2; mean 1.75, median 1.5
  resetData();
  layer.histogramStats.showMeanLine = true;
  layer.histogramStats.showMedianLine = true;
  layer.histogramStats.medianLineWidth = 3.0f;
  const HistogramPrecompute p = precompute();

  HistogramSeries s = resolve(p);
  ASSERT_EQ(s.bars.size(), 2u);
  EXPECT_EQ(s.bars[0].rect, (RectF{0, 0, 100, 200}));
  EXPECT_EQ(s.bars[0].fill, (Rgba{0x88, 0xaa, 0xff, 0xb4}));
  EXPECT_EQ(s.bars[1].rect, (RectF{300, 0, 100, 200}));
  ASSERT_EQ(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[0].points, (std::vector<PointF>{{175, 200}, {175, 0}}));
  // These are the default mean line's colour, width, cap and join. Only the median width is set in
  // this test.
  EXPECT_EQ(s.lines[0].color, (Rgba{0xff, 0x66, 0x33, 255}));
  EXPECT_EQ(s.lines[0].width, 2.0f);
  EXPECT_EQ(s.lines[0].cap, LineCap::butt);
  EXPECT_EQ(s.lines[0].join, LineJoin::bevel);
  EXPECT_EQ(s.lines[1].points, (std::vector<PointF>{{150, 200}, {150, 0}}));
  EXPECT_EQ(s.lines[1].color, (Rgba{0x33, 0xaa, 0x66, 255}));
  EXPECT_EQ(s.lines[1].width, 3.0f);

  // Shown empty bins are bars of zero height at the value axis's zero.
  layer.histogramConfig.showEmptyBins = true;
  s = resolve(p);
  ASSERT_EQ(s.bars.size(), 4u);
  EXPECT_EQ(s.bars[1].rect, (RectF{100, 200, 100, 0}));

  // Data on y: bars grow to the right from x = pixel of 0, lines are horizontal.
  binding.dataAxis = HistogramDataAxis::y;
  xDomain = {0, 2};
  yDomain = {0, 4};
  s = resolve(p);
  EXPECT_EQ(s.bars[0].rect, (RectF{0, 150, 400, 50}));
  EXPECT_EQ(s.bars[2].rect, (RectF{0, 50, 0, 50}));
  EXPECT_EQ(s.lines[0].points, (std::vector<PointF>{{0, 112.5f}, {400, 112.5f}}));

  // Inverted axes and a collapsed domain.
  yAxis.invert = true;
  xDomain = {1, 1};
  s = resolve(p);
  EXPECT_EQ(s.bars[0].rect, (RectF{200, 0, 0, 50}));
  EXPECT_EQ(s.lines[0].points, (std::vector<PointF>{{200, 87.5f}, {200, 87.5f}}));
}

// With no rows, the edges are binCount + 1 zeros and no series exists. hasStats is false, so no
// mean line is drawn although one is requested.
TEST_F(HistogramLayerTest, EmptyColumnStillParsesColors) {
  data.clear();
  resetData();
  layer.histogramStats.showMeanLine = true;
  const HistogramPrecompute p = precompute();
  EXPECT_EQ(p.edges, std::vector<double>(5, 0.0));
  EXPECT_TRUE(p.bins.empty());
  EXPECT_FALSE(p.hasStats);
  EXPECT_EQ(p.maxValue, 0.0);
  const HistogramSeries s = resolve(p);
  EXPECT_TRUE(s.bars.empty());
  EXPECT_TRUE(s.lines.empty());

  // The colour binding now points at the data field itself. resolve still checks the mapping's
  // colour strings with no bins to draw, and refuses the five-digit '#12345'.
  binding.color = 0;
  layer.histogramMapping.color.mapping.categories = {"1"};
  layer.histogramMapping.color.mapping.values = {"#12345"};
  expectRuntimeError([&] { resolve(p); },
                     "resolvePlotIR: '" + kHistogramLayer +
                         ".mapping.color.colorMapping-histogram.values[0]' color must be '#RRGGBB' or '#RRGGBBAA' "
                         "(got '#12345')");
}

// Each case starts from a fresh layer, fresh binding, four bins and the original data, then
// changes what its lambda sets. Where a case breaks two rules, the message shows which check runs
// first.
TEST_F(HistogramLayerTest, PrecomputeErrors) {
  const std::vector<std::string> words = {"a", "b", "a", "a"};
  const std::vector<std::string> three = {"a", "b", "a"};
  const std::string colorMap = kHistogramLayer + ".mapping.color.colorMapping-histogram";
  const struct {
    std::function<void()> setup;
    std::string message;
  } cases[] = {
      {[&] { binding.datasetIndex = 3; },
       "resolvePlotIR: histogram dataset index out of range at '" + kHistogramLayer + "'"},
      {[&] { binding.data = 1; }, "resolvePlotIR: histogram data field index out of range at '" + kHistogramLayer + "'"},
      {[&] { datasets[0].fields[0] = stringColumn(words); },
       "resolvePlotIR: histogram data field must be numeric at '" + kHistogramLayer + ".mapping.data.field'"},
      {[&] {
         // A zero bin count is reported ahead of the infinite value, so the bin count is checked
         // before the values are scanned.
         layer.histogramConfig.binCount = 0;
         data[0] = std::numeric_limits<double>::infinity();
       },
       "resolvePlotIR: histogram binCount must be > 0 at '" + kHistogramLayer + ".config.binCount'"},
      {[&] { layer.histogramConfig.binCount = 100001; },
       "resolvePlotIR: histogram binCount exceeds the limit of 100000 at '" + kHistogramLayer + ".config.binCount'"},
      {[&] {
         // 100000 bins times 11 categories is 1,100,000 cells, over the 1,000,000 limit. This is
         // reported before the categories are matched to rows.
         layer.histogramConfig.binCount = 100000;
         std::vector<std::string> many(11, "#000000");
         colorBy(words, many, many);
       },
       "resolvePlotIR: histogram bins x colour categories exceed the limit of 1000000 at '" + colorMap + "'"},
      {[&] {
         // The NaN is reported, not the colour index 7, so the values are scanned before the
         // colour field is looked up.
         data[3] = std::numeric_limits<double>::quiet_NaN();
         binding.color = 7;
       },
       "resolvePlotIR: non-finite numeric value at '" + kHistogramLayer + ".mapping.data.field'"},
      {[&] { binding.color = 7; }, "resolvePlotIR: histogram color field index out of range at '" + kHistogramLayer + "'"},
      {[&] {
         // An empty values list would also fail the categories check, but the type is checked
         // first.
         colorBy(words, {"a"}, {});
         layer.histogramMapping.color.mapping.type = "contiguous";
       },
       "resolvePlotIR: histogram color mapping type must be 'bins' at '" + colorMap + ".type'"},
      {[&] { colorBy(words, {"a", "b"}, {"#000000"}); },
       "resolvePlotIR: histogram color bins categories exceed values at '" + colorMap + "'"},
      {[&] { colorBy(words, {"a"}, {"#000000"}); },
       "resolvePlotIR: value 'b' at row 1 does not match any string bin category at '" + colorMap + "'"},
      {[&] { colorBy(three, {"a", "b"}, {"#000000", "#ffffff"}); },
       "resolvePlotIR: histogram color field size mismatch at '" + kHistogramLayer + "'"},
      {[&] {
         // Near 1e16, adjacent doubles are 2 apart, so eight bins over a span of 4 give edges that
         // round together. The bins of width 0 that result are refused by the density mode, which
         // divides by the width.
         data = {1e16, 1e16 + 2, 1e16 + 4, 1e16 + 4};
         layer.histogramConfig.binCount = 8;
         layer.histogramConfig.valueMode = HistogramValueMode::density;
       },
       "resolvePlotIR: histogram density requires positive bin widths at '" + kHistogramLayer + "'"},
  };
  // Some setups overwrite `data`, so each case restores it first.
  const std::vector<double> original = data;
  for (const auto& c : cases) {
    data = original;
    layer = LayerSpec{};
    layer.histogramConfig.binCount = 4;
    binding = HistogramBinding{};
    resetData();
    c.setup();
    expectRuntimeError([&] { precompute(); }, c.message);
  }
}

// The precomputes are made once from the default layer. Each case changes only the layer or
// binding used by resolve, or passes a hand-altered precompute.
TEST_F(HistogramLayerTest, ResolveErrors) {
  const HistogramPrecompute p = precompute();
  const std::string colorMap = kHistogramLayer + ".mapping.color.colorMapping-histogram";
  // The added series has category 5, beyond the three colour values of the case that uses it.
  HistogramPrecompute twoSeries = p;
  twoSeries.bins.push_back({5, std::vector<double>(4, 1.0)});
  HistogramPrecompute shortSeries = p;
  // Three values for four bins makes the series and the edges disagree.
  shortSeries.bins[0].values.pop_back();
  const struct {
    std::function<void()> setup;
    const HistogramPrecompute* pre;
    std::string message;
  } cases[] = {
      {[&] {
         // Both the fill and the stroke are bad here, and the fill's error is the one reported.
         layer.histogramStyle.fillColor = "#1234567";
         layer.histogramStyle.strokeColor = "";
       },
       &p, "resolvePlotIR: '" + kHistogramLayer + ".style.fillColor' color must be '#RRGGBB' or '#RRGGBBAA' (got '#1234567')"},
      {[&] { layer.histogramStyle.strokeColor = ""; }, &p,
       "resolvePlotIR: '" + kHistogramLayer + ".style.strokeColor' color must not be empty"},
      {[&] {
         binding.color = 0;
         layer.histogramMapping.color.mapping = {"gradient", {"1"}, {"#000000"}, "", ""};
       },
       &p, "resolvePlotIR: histogram color mapping type must be 'bins' at '" + colorMap + ".type'"},
      {[&] {
         binding.color = 0;
         layer.histogramMapping.color.mapping = {"bins", {"1", "2"}, {"#000000"}, "", ""};
       },
       &p, "resolvePlotIR: histogram color bins categories exceed values at '" + colorMap + "'"},
      {[&] {
         binding.color = 0;
         layer.histogramMapping.color.mapping = {"bins", {"1", "2"}, {"#000000", "#ffffff", "junk"}, "", ""};
       },
       &twoSeries, "resolvePlotIR: histogram color bin index out of range at '" + kHistogramLayer + "'"},
      {[] {}, &shortSeries, "resolvePlotIR: internal histogram series bin mismatch at '" + kHistogramLayer + "'"},
      {[&] {
         layer.histogramStats.showMeanLine = true;
         layer.histogramStats.meanLineColor = "#00000g";
       },
       &p, "resolvePlotIR: '" + kHistogramLayer + ".stats.meanLineColor' has invalid color '#00000g'"},
      {[&] {
         layer.histogramStats.showMedianLine = true;
         layer.histogramStats.medianLineColor = "blue";
       },
       &p, "resolvePlotIR: '" + kHistogramLayer + ".stats.medianLineColor' color must start with '#'"},
  };
  // The layer and binding are reset before each setup, while the precomputes stay as built above.
  for (const auto& c : cases) {
    layer = LayerSpec{};
    binding = HistogramBinding{};
    c.setup();
    expectRuntimeError([&] { resolve(*c.pre); }, c.message);
  }
}

// Binning takes a faster path than the literal quotient, and large columns are summarised and
// counted in chunks on several threads (forced here for small ones); values on and around every
// edge, and random ones, must land in the bin the literal rule gives, with or without colour
// categories, and the mean must be the row-order sum's.
TEST_F(HistogramLayerTest, BinsMatchTheLiteralRuleNearEdges) {
  // The fixed seed makes the random values, and any failure, repeat from run to run.
  std::mt19937_64 random(7);
  // The first member is the thread limit, as the failure text reads policy.maxThreads.
  for (const ParallelPolicy policy : {ParallelPolicy{1, 0}, ParallelPolicy{2, 0}, ParallelPolicy{5, 0}}) {
    const ScopedParallelPolicy scoped(policy);
    for (const std::uint32_t binCount : {3u, 7u, 50u, 1000u, 100000u}) {
      const double lo = -3.7, hi = 1234.56789;
      // The maximum is the first row and the minimum the last, so they fall in different chunks
      // when the work is split.
      data = {hi};
      // The step is 1 for fewer than 2000 bins, so every edge is probed. For 100000 bins it is 51,
      // which probes 1961 edges.
      for (std::uint32_t k = 0; k <= binCount; k += 1 + binCount / 2000) {
        const double edge = (static_cast<double>(k) / binCount) * (hi - lo) + lo;
        // Each edge and the next double on either side. Only values inside [lo, hi] are kept, so
        // lo and hi stay the extremes.
        for (const double v : {edge, std::nextafter(edge, lo), std::nextafter(edge, hi)}) {
          if (v >= lo && v <= hi) data.push_back(v);
        }
      }
      std::uniform_real_distribution<double> uniform(lo, hi);
      for (int i = 0; i < 2000; ++i) data.push_back(uniform(random));
      data.push_back(lo);  // the minimum late, in another chunk than the maximum
      resetData();
      layer.histogramConfig.binCount = binCount;
      layer.histogramStats.showMeanLine = true;  // the sum in row order, on the threaded route too
      const bool colored = binCount <= 1000;
      std::vector<std::string> labels;
      // Every third row is 'a' and the rest are 'b'.
      for (std::size_t r = 0; r < data.size(); ++r) labels.push_back(r % 3 == 0 ? "a" : "b");
      if (colored) colorBy(labels, {"a", "b"}, {"#ff0000", "#0000ff"});

      // Category 'a' counts come first, then category 'b' counts. Without colour every row counts
      // into the first half.
      std::vector<double> expected(2 * std::size_t{binCount}, 0.0);
      double sum = 0.0;
      for (std::size_t r = 0; r < data.size(); ++r) {
        const double v = data[r];
        sum += v;
        // The literal rule: the minimum and below go to bin 0, and the maximum goes to the last
        // bin. Anything else goes to the floor of its scaled position, clamped to the last bin,
        // since rounding can push values just under hi to binCount.
        std::uint32_t b = binCount - 1;
        if (v <= lo) {
          b = 0;
        } else if (v < hi) {
          const double f = std::floor((v - lo) / (hi - lo) * binCount);
          b = f > binCount - 1 ? binCount - 1 : static_cast<std::uint32_t>(f);
        }
        expected[(colored && labels[r] == "b" ? binCount : 0) + b] += 1.0;
      }
      const std::string where = "binCount " + std::to_string(binCount) + ", " +
                                std::to_string(policy.maxThreads) + " threads";
      const HistogramPrecompute p = precompute();
      EXPECT_EQ(p.edges.front(), lo) << where;
      EXPECT_EQ(p.edges.back(), hi) << where;
      // Exact equality requires the threaded sum to add in row order.
      EXPECT_EQ(p.mean, sum / static_cast<double>(data.size())) << where;
      if (colored) {
        ASSERT_EQ(p.bins.size(), 2u);
        EXPECT_EQ(seriesValues(p, 0), std::vector<double>(expected.begin(), expected.begin() + binCount)) << where;
        EXPECT_EQ(seriesValues(p, 1), std::vector<double>(expected.begin() + binCount, expected.end())) << where;
      } else {
        EXPECT_EQ(seriesValues(p), std::vector<double>(expected.begin(), expected.begin() + binCount)) << where;
      }
      // resetData on the next pass drops the colour column, and this clears the binding that
      // pointed at it.
      binding.color.reset();
    }
  }
}

// A non-finite value anywhere, in any chunk, is refused as on one thread.
TEST_F(HistogramLayerTest, NonFiniteValueRefusedInEveryMode) {
  // The NaN sits first, in the middle or last of 1000 rows, so with three threads it lies in
  // different chunks.
  for (const unsigned threads : {1u, 3u}) {
    const ScopedParallelPolicy scoped({threads, 0});
    for (const std::size_t at : {std::size_t{0}, std::size_t{500}, std::size_t{999}}) {
      data.assign(1000, 1.5);
      data[at] = std::numeric_limits<double>::quiet_NaN();
      resetData();
      expectRuntimeError([&] { precompute(); },
                         "resolvePlotIR: non-finite numeric value at '" + kHistogramLayer + ".mapping.data.field'");
    }
  }
}

namespace {

// The data, the bin settings for one case, and the edges and counts that are expected.
struct BinCase {
  const char* name;
  std::vector<double> data;
  std::optional<double> binWidth;
  double binStart;
  bool discrete;
  bool axisRange;
  std::vector<double> edges;
  std::vector<double> counts;
};

class HistogramBinEdges : public HistogramLayerTest, public ::testing::WithParamInterface<BinCase> {};

}  // namespace

// Edges from a width and an anchor, from integers, or from the axis's ends (which cut the data).
TEST_P(HistogramBinEdges, FollowTheRule) {
  const BinCase& c = GetParam();
  data = c.data;
  resetData();
  layer.histogramConfig.binWidth = c.binWidth;
  layer.histogramConfig.binStart = c.binStart;
  layer.histogramConfig.discrete = c.discrete;
  AxisSpec axis;
  // In axis mode the bins span the axis's min and max, here 0 and 10, taken from the AxisSpec
  // passed last to precomputeHistogram.
  if (c.axisRange) {
    layer.histogramConfig.binRange = HistogramBinRange::axis;
    axis.min = 0.0f;
    axis.max = 10.0f;
  }
  const HistogramPrecompute p = precomputeHistogram(layer, binding, datasets, 1, 0, &axis);
  EXPECT_EQ(p.edges, c.edges);
  EXPECT_EQ(seriesValues(p), c.counts);
  // The data range reported for the axis is the outer edges, so partial bins are never cut off.
  EXPECT_EQ(p.dataRange, std::pair(c.edges.front(), c.edges.back()));  // the axis shows whole bins
}

// Width 2 anchored at 101 puts edges on odd numbers, giving -1, 1, 3, 5. Width 2.5 from -100 gives
// 5, 7.5, 10. A maximum on an edge adds no extra bin. Discrete bins sit at integers plus or minus
// 0.5 and ignore the width. In axis mode, -3 and 11 are dropped, and 10, the axis maximum, joins
// the last bin.
INSTANTIATE_TEST_SUITE_P(
    Rules, HistogramBinEdges,
    ::testing::Values(
        BinCase{"width_anchored_at_zero", {0.5, 1, 3.9}, 1.0, 0.0, false, false, {0, 1, 2, 3, 4}, {1, 1, 0, 1}},
        BinCase{"anchor_beyond_the_data", {0.5, 1, 3.9}, 2.0, 101.0, false, false, {-1, 1, 3, 5}, {1, 1, 1}},
        BinCase{"anchor_below_the_data", {7, 8}, 2.5, -100.0, false, false, {5, 7.5, 10}, {1, 1}},
        BinCase{"last_edge_on_the_maximum", {0, 2, 4}, 2.0, 0.0, false, false, {0, 2, 4}, {1, 2}},
        BinCase{"zero_extent", {3, 3}, 2.0, 0.0, false, false, {2, 4}, {2}},
        BinCase{"discrete_scores", {1, 2, 2, 5}, std::nullopt, 0.0, true, false, {0.5, 1.5, 2.5, 3.5, 4.5, 5.5},
                {1, 2, 0, 0, 1}},
        BinCase{"discrete_wins_over_width", {-1, 1}, 5.0, 0.0, true, false, {-1.5, -0.5, 0.5, 1.5}, {1, 0, 1}},
        BinCase{"axis_range_drops_outside", {-3, 0, 4, 10, 11}, 5.0, 0.0, false, true, {0, 5, 10}, {2, 1}},
        BinCase{"axis_range_with_bin_count", {-3, 1, 9, 12}, std::nullopt, 0.0, false, true,
                {0, 2.5, 5, 7.5, 10}, {1, 0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Width 1e-300 over [0, 1] would need 1e300 bins. Discrete bins over [0, 1e6] would need
// 1,000,001. The message names field 'score' and the zero-based row of 2.5.
TEST_F(HistogramLayerTest, BinRuleFailures) {
  // The same path as kHistogramLayer plus '.config'.
  const std::string config = "panels[1].layers[0].config";
  const struct {
    std::vector<double> data;
    std::optional<double> binWidth;
    double binStart;
    bool discrete;
    std::string message;
  } cases[] = {
      {{0, 1}, 0.0, 0, false, "resolvePlotIR: histogram binWidth must be a finite number > 0 at '" + config + ".binWidth'"},
      {{0, 1}, -1.0, 0, false, "resolvePlotIR: histogram binWidth must be a finite number > 0 at '" + config + ".binWidth'"},
      {{0, 1}, std::nan(""), 0, false,
       "resolvePlotIR: histogram binWidth must be a finite number > 0 at '" + config + ".binWidth'"},
      {{0, 1}, 1e-300, 0, false,
       "resolvePlotIR: histogram binWidth gives more bins than the limit of 100000 at '" + config + ".binWidth'"},
      {{0, 1}, 1.0, HUGE_VAL, false, "resolvePlotIR: histogram binStart must be finite at '" + config + ".binStart'"},
      {{0, 1e300}, 1e-300, 0, false,
       "resolvePlotIR: histogram binWidth gives more bins than the limit of 100000 at '" + config + ".binWidth'"},
      {{0, 1e6}, std::nullopt, 0, true,
       "resolvePlotIR: histogram discrete bins exceed the limit of 100000 at '" + config + ".discrete'"},
      {{1, 2, 2.5}, std::nullopt, 0, true,
       "resolvePlotIR: histogram discrete bins need integer values, found 2.5 in row 2 of field 'score' at "
       "'panels[1].layers[0].mapping.data.field'"},
  };
  // The field name appears only in the message about non-integer values.
  layer.histogramMapping.data.field = "score";
  for (const auto& c : cases) {
    data = c.data;
    resetData();
    layer.histogramConfig.binWidth = c.binWidth;
    layer.histogramConfig.binStart = c.binStart;
    layer.histogramConfig.discrete = c.discrete;
    expectRuntimeError([&] { precompute(); }, c.message);
  }
}
