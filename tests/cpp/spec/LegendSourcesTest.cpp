// Legends made from a layer's colour categories.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompileTestSupport.h"

using namespace Tarquell;
using Tarquell::testing::compileText;
using Tarquell::testing::expectCompileError;
using Tarquell::testing::RT;

namespace {

// The defaulted operator== compares label, shape and colour member by member, so whole vectors of
// icons can be compared with EXPECT_EQ.
struct Icon {
  std::string label, shape, color;
  bool operator==(const Icon&) const = default;
};

// Splices the legend and layer fragments into a template with a single panel and returns the first
// legend's elements in order. at(0) throws if the compiled spec has no legend.
std::vector<Icon> iconsOf(const std::string& legend, const std::string& layers) {
  const PlotSpec spec = compileText(R"({"figure":{"legends":[)" + legend + R"(]},"panels":[{"layers":[)" + layers +
                                    "]}]}");
  std::vector<Icon> out;
  for (const LegendElementSpec& e : spec.figure.legends.at(0).legendElements) {
    out.push_back({e.label.text, e.iconShape, e.iconColor});
  }
  return out;
}

// Three categories but only two colours, so the third category falls back to the layer's
// fillColor.
constexpr const char* kScatter =
    R"({"id":"pts","style":{"markerShape":"triangle","fillColor":"#000000"},"mapping":{"color":{"field":"s",)"
    R"("colorMapping-scatter":{"categories":["b","a","c"],"values":["#111111","#222222"]}}}})";
// Every category has a colour, so the swatch colours come only from values.
constexpr const char* kHistogram =
    R"({"id":"h","type":"histogram","mapping":{"color":{"field":"g","colorMapping-histogram":)"
    R"({"categories":["x","y"],"values":["#aa0000","#00aa00"]}}}})";

}  // namespace

// 'from' names a layer by its id, and a single layer with no id is found as "layer_1".
TEST(LegendSources, ElementsFollowTheLayersCategoriesAndIcon) {
  // In category order; a category without a colour takes the layer's fill.
  EXPECT_EQ(iconsOf(R"({"from":"pts"})", kScatter),
            (std::vector<Icon>{{"b", "triangle", "#111111"}, {"a", "triangle", "#222222"}, {"c", "triangle", "#000000"}}));
  // Histograms show swatches; hand-written elements follow the generated ones.
  EXPECT_EQ(iconsOf(R"({"from":"h","legendElements":[{"label":{"text":"mean"},"iconColor":"#ff0000"}]})",
                    std::string(kScatter) + "," + kHistogram),
            (std::vector<Icon>{{"x", "square", "#aa0000"}, {"y", "square", "#00aa00"}, {"mean", "square", "#ff0000"}}));
  // Without colour categories (no field, or a contiguous mapping): one element for the layer.
  EXPECT_EQ(iconsOf(R"({"from":"layer_1"})", "{}"), (std::vector<Icon>{{"layer_1", "circle", "#3366cc"}}));
  // With a contiguous mapping, the categories are not turned into elements, and the single element
  // takes the layer id as its label.
  EXPECT_EQ(iconsOf(R"({"from":"c"})",
                    R"({"id":"c","mapping":{"color":{"field":"v","colorMapping-scatter":{"type":"contiguous",)"
                    R"("categories":["a"]}}}})"),
            (std::vector<Icon>{{"c", "circle", "#3366cc"}}));
  // An empty 'from' generates nothing from the scatter, so only the hand-written element remains,
  // and it uses the element defaults instead of the layer's shape and fill.
  EXPECT_EQ(iconsOf(R"({"from":"","legendElements":[{"label":{"text":"own"}}]})", kScatter),
            (std::vector<Icon>{{"own", "square", "#0d37f0ff"}}));
}

// Values under config.legendElement apply to generated elements as well, not only to hand-written
// ones.
TEST(LegendSources, ConfigReachesGeneratedElements) {
  const PlotSpec spec = compileText(R"({"config":{"legendElement":{"iconSize":10,"label":{"fontSize":13}}},)"
                                    R"("figure":{"legends":[{"from":"pts"}]},"panels":[{"layers":[)" +
                                    std::string(kScatter) + "]}]}");
  const LegendElementSpec& e = spec.figure.legends.at(0).legendElements.at(0);
  EXPECT_EQ(e.iconSize, 10.0f);
  EXPECT_EQ(e.label.fontSize, 13.0f);
  // The source id is kept in the compiled legend alongside the elements it produced.
  EXPECT_EQ(spec.figure.legends.at(0).from, "pts");
}

// A legend without 'from' passes, and an unknown source reports the index of the legend that names
// it. The type of 'from' is checked even when the template has no panels.
TEST(LegendSources, Failures) {
  expectCompileError(R"({"figure":{"legends":[{},{"from":"nope"}]},"panels":[{"layers":[{"id":"a"}]}]})", RT,
                     "compileTemplateToSpec: legend source 'nope' names no layer at 'figure.legends[1].from'");
  expectCompileError(R"({"figure":{"legends":[{"from":3}]}})", RT,
                     "compileTemplateToSpec: 'figure.legends[0].from' must be a string");
}
