#pragma once
// Measuring, stacking and placing the figure's legends.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "resolve/ColorBar.h"
#include "resolve/LegendIcon.h"
#include "resolve/PlotIR.h"
#include "scene/DrawRecords.h"
#include "scene/Geometry.h"
#include "spec/PlotSpec.h"
#include "text/ITextEngine.h"

namespace Tarquell {

struct MeasuredLegendElement {
  LegendIcon style;  // what the icon shows
  MarkerBatch icon;  // a marker icon; no positions until the legend is placed
  RectF iconBox;     // x and y become absolute when the legend is placed
  std::optional<TextElement> label;
  float width = 0.0f;
  float height = 0.0f;
};

// A colour bar's ticks with their labels measured; positions are set when the legend is placed.
struct MeasuredColorBar {
  ColorScale scale;
  std::vector<ColorBarTick> ticks;
  std::vector<TextElement> labels;
  Rgba tickColor;
  float labelWidth = 0.0f;  // the widest label
  float overhang = 0.0f;    // half the tallest label, kept free above and below the strip
};

struct MeasuredLegend {
  std::uint64_t legendIndex = 0;  // index in figure.legends
  float width = 0.0f;
  float height = 0.0f;
  std::vector<MeasuredLegendElement> elements;
  std::optional<MeasuredColorBar> colorBar;
};

// The strip at the right of the content rectangle that holds the non-overlay legends, and the
// area left for the panels.
struct LegendAreas {
  RectF panelArea;
  RectF legendColumn;
};

MeasuredLegendElement measureLegendElement(const LegendElementSpec& element, const ITextEngine* engine,
                                           std::string_view elementPath);
MeasuredLegend measureLegend(const LegendSpec& legend, std::uint64_t legendIndex, const ITextEngine* engine);
// A legend of kind "colorBar" showing `scale`: a vertical strip, ticks on its right and their labels.
MeasuredLegend measureColorBarLegend(const LegendSpec& legend, std::uint64_t legendIndex, const ColorScale& scale,
                                     const ITextEngine* engine);

LegendAreas layoutLegendAreas(const std::vector<LegendSpec>& legends, const std::vector<MeasuredLegend>& measured,
                              const RectF& content, float titleHeight);

// Places every measured legend of the group (overlay or not) that has a non-empty stack;
// `placed[i]` receives the legend measured as `measured[i]`.
void placeLegends(bool overlay, const RectF& area, const std::vector<LegendSpec>& legends,
                  const std::vector<MeasuredLegend>& measured, std::vector<std::optional<ResolvedLegend>>& placed);
// Sets the icon keys of a legend element so that it pictures `icon` (a layer's legend icon).
void applyLegendIcon(const LegendIcon& icon, LegendElementSpec& element);

ResolvedLegend placeLegend(const LegendSpec& legend, const MeasuredLegend& measured, const RectF& area, float startY);

}  // namespace Tarquell
