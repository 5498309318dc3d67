/*
 * Turns a plot spec and its bound data into a PlotIR by laying out the figure from the outside in.
 * resolvePlotIR checks the canvas size and takes the figure minus its padding. It then places the
 * title at the top of that content and measures the visible legends. The space left is split into
 * a legend column and a panel area, and the panel area is divided into a rows x cols grid with one
 * resolved panel per cell. Each size or limit problem goes to failResolve with the spec path it
 * concerns.
 */
#include "resolve/FigureLayout.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

#include "resolve/HeatmapCells.h"
#include "resolve/Legends.h"
#include "resolve/Panel.h"
#include "spec/TextNormalize.h"
#include "resolve/Primitives.h"
#include "resolve/ResolvePlot.h"
#include "resolve/ResolveError.h"
#include "spec/Limits.h"

namespace Tarquell {

namespace {

// Fails when the figure has more pixels than a canvas may hold.
void checkCanvasSize(const FigureSpec& figure) {
  // Multiplied in 64 bits so that a large width times height cannot wrap around before the
  // comparison.
  const std::uint64_t pixels = std::uint64_t{figure.width} * figure.height;
  if (pixels > kMaxCanvasPixels) {
    failResolve("figure of " + std::to_string(figure.width) + " x " + std::to_string(figure.height) +
                " pixels exceeds the limit of " + std::to_string(kMaxCanvasPixels) + " pixels at 'figure'");
  }
}

}  // namespace

RectF figureContentRect(const FigureSpec& figure) {
  const Padding& pad = figure.padding;
  // Negative padding is rejected before use, because it would make the content rectangle larger
  // than the figure.
  if (pad.left < 0.0f || pad.right < 0.0f || pad.top < 0.0f || pad.bottom < 0.0f) {
    failResolve("figure padding must be non-negative");
  }
  const float w = static_cast<float>(figure.width);
  const float h = static_cast<float>(figure.height);
  const RectF content{pad.left, pad.top, w - pad.left - pad.right, h - pad.top - pad.bottom};
  // Written as !(x > 0) so that a NaN width or height also fails. Example: width 800 with left
  // padding 10 and right padding 20 gives x 10 and width 770.
  if (!(content.width > 0.0f) || !(content.height > 0.0f)) failResolve("figure padding leaves no usable space");
  return content;
}

ResolvedTitle resolveFigureTitle(const FigureSpec& figure, const RectF& content, const ITextEngine* engine) {
  const TextStyle& style = figure.title;
  if (!style.visible) return {};
  // When hideEmptyTitle is set, a title made only of whitespace counts as empty and takes no
  // height.
  if (figure.hideEmptyTitle && style.text.find_first_not_of(" \t\n\v\f\r") == std::string::npos) return {};

  // Without an explicit width a wrapping title wraps at the content width.
  TextStyle measured = style;
  // Only the measuring copy gets the content width as its maximum; the style passed to
  // makeTextElement keeps its own box.
  if (!measured.box.width && measured.wrapMode != TextWrapMode::none) {
    measured.box.width = content.width;
    measured.widthMode = TextBoxSizeMode::max;
  }
  TextBox box = measureTextBox(measured, engine, "figure.title");
  const float height = box.height;
  // A measured box wider than the content is clamped to the content width unless the style gave an
  // explicit width.
  if (!style.box.width && box.width > content.width) box.width = content.width;
  const float width = box.width;

  float x;
  if (style.box.x) {
    x = *style.box.x;
  } else if (figure.titlePlacement == FigureTitlePlacement::left) {
    x = content.x;
  } else if (figure.titlePlacement == FigureTitlePlacement::right) {
    x = content.x + content.width - width;
  } else {
    // Centred by default. Content x 10, content width 770 and title width 200 give x = 285 + 10 =
    // 295. An explicit box x overrides every placement.
    x = (content.width - width) * 0.5f + content.x;
  }
  const float y = style.box.y ? *style.box.y : content.y;

  ResolvedTitle title;
  title.element = makeTextElement(style, box, x, y, "figure.title.color", "figure.title.hAlign", "figure.title.vAlign");
  title.height = height;
  return title;
}

std::vector<GridCell> layoutPanelGrid(const LayoutSpec& layout, const std::vector<PanelSpec>& panels,
                                      const RectF& panelArea) {
  const std::uint32_t rows = layout.rows, cols = layout.cols;
  if (rows == 0 || cols == 0) failResolve("layout rows/cols must be greater than zero");
  const std::uint64_t cells = static_cast<std::uint64_t>(rows) * cols;
  if (cells > kMaxGridCells) {
    failResolve("layout rows x cols exceeds the limit of " + std::to_string(kMaxGridCells) + " at 'layout'");
  }
  // Panels beyond rows x cols get no cell, and grid cells beyond the end of the panel list stay
  // empty.
  const std::uint64_t count = std::min<std::uint64_t>(cells, panels.size());

  std::vector<GridCell> out;
  for (std::uint64_t j = 0; j < count; ++j) {
    if (!panels[j].visible) continue;  // its cell stays empty
    const float gap = layout.gap;
    if (gap < 0.0f) failResolve("layout gap must be non-negative");
    const float colsF = static_cast<float>(cols), rowsF = static_cast<float>(rows);
    // Only the gaps between cells are subtracted, with none at the outer edges. Example: width
    // 400, 3 columns and gap 10 leave 380, so each cell is about 126.7 wide and column 2 starts
    // about 273.3 right of panelArea.x.
    const float freeWidth = panelArea.width - std::max(colsF - 1.0f, 0.0f) * gap;
    const float freeHeight = panelArea.height - std::max(rowsF - 1.0f, 0.0f) * gap;
    if (!(freeWidth > 0.0f) || !(freeHeight > 0.0f)) failResolve("panel gaps leave no positive panel layout space");
    const float cellWidth = freeWidth / colsF;
    const float cellHeight = freeHeight / rowsF;
    // Cells fill row by row from the top left, so panel j sits in column j % cols and row j /
    // cols.
    const float column = static_cast<float>(j % cols);
    const float row = static_cast<float>(j / cols);
    out.push_back({static_cast<std::uint32_t>(j),
                   {(gap + cellWidth) * column + panelArea.x, (gap + cellHeight) * row + panelArea.y, cellWidth,
                    cellHeight}});
  }
  return out;
}

PlotIR resolvePlotIR(const PlotSpec& spec, const BoundIR& bound, const ITextEngine* engine) {
  const FigureSpec& figure = spec.figure;
  // Before anything else, so that a figure too large to draw fails before any work.
  checkCanvasSize(figure);
  const Rgba background = parseColor(figure.background, "figure.background");
  const RectF content = figureContentRect(figure);

  ResolvedTitle title = resolveFigureTitle(figure, content, engine);
  // The title's height is taken out of the content height, and some height must remain for the
  // legends and panels.
  if (!(content.width > 0.0f) || !(content.height - title.height > 0.0f)) {
    failResolve("figure title and padding leave no panel layout space");
  }

  std::vector<MeasuredLegend> measured;
  // Legends are measured in spec order and hidden ones are skipped, so an index into measured is
  // not a legend index. l is passed along so that messages name the spec entry. A blank kind means
  // an elements legend.
  for (std::size_t l = 0; l < figure.legends.size(); ++l) {
    const LegendSpec& legend = figure.legends[l];
    if (!legend.visible) continue;
    const std::string kind = trimLower(legend.kind);
    if (kind == "colorbar") {
      measured.push_back(measureColorBarLegend(legend, l, colorBarScale(legend, l, spec, bound), engine));
    } else if (kind == "elements" || kind.empty()) {
      measured.push_back(measureLegend(legend, l, engine));
    } else {
      failResolve("unsupported legend kind '" + legend.kind + "' at 'figure.legends[" + std::to_string(l) + "].kind'");
    }
  }
  const LegendAreas areas = layoutLegendAreas(figure.legends, measured, content, title.height);
  // This holds one optional slot per measured legend, filled by the two placeLegends calls. Slots
  // that are still empty at the end add no legend to the output.
  std::vector<std::optional<ResolvedLegend>> placed(measured.size());
  placeLegends(false, areas.legendColumn, figure.legends, measured, placed);
  placeLegends(true, areas.panelArea, figure.legends, measured, placed);

  const BoundLayerLookup lookup = indexBoundLayers(bound);

  PlotIR out;
  // Panels are resolved in grid order. Hidden panels and panels without a cell produce no entry,
  // so out.panels need not match spec.panels index for index.
  for (const GridCell& cell : layoutPanelGrid(spec.layout, spec.panels, areas.panelArea)) {
    out.panels.push_back(resolvePanel(spec.panels[cell.panelIndex], cell.panelIndex, cell.rect, bound, lookup, engine));
  }

  out.width = figure.width;
  out.hints.antialias = figure.antialias;
  // The DPI hint is set only when the spec gave one.
  if (figure.dpiGiven) out.hints.dpi = figure.dpi;
  out.height = figure.height;
  out.background = background;
  out.title = std::move(title.element);
  for (std::optional<ResolvedLegend>& legend : placed) {
    if (legend) out.legends.push_back(std::move(*legend));
  }
  return out;
}

}  // namespace Tarquell
