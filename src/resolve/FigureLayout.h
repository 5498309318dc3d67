#pragma once
// Figure-level layout: padding, content rectangle, figure title and the panel grid.
#include <cstdint>
#include <vector>

#include "resolve/ResolvedTitle.h"
#include "scene/Geometry.h"
#include "spec/PlotSpec.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// The figure minus its padding.
RectF figureContentRect(const FigureSpec& figure);

ResolvedTitle resolveFigureTitle(const FigureSpec& figure, const RectF& content, const ITextEngine* engine);

struct GridCell {
  std::uint32_t panelIndex = 0;
  RectF rect;
};

// Cells of the visible panels that fit the grid, in grid order.
std::vector<GridCell> layoutPanelGrid(const LayoutSpec& layout, const std::vector<PanelSpec>& panels,
                                      const RectF& panelArea);

}  // namespace Tarquell
