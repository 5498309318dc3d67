#pragma once
// A grid of values as coloured cells: one image command, or for small grids one rectangle per
// cell on the image's own whole-pixel cell edges, so the choice never changes a pixel.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resolve/ColorMaps.h"
#include "scene/DrawRecords.h"
#include "bind/BoundIR.h"
#include "spec/PlotSpec.h"

namespace Tarquell {

// Grids of up to this many cells are drawn as rectangles, which get_commands shows one by one.
inline constexpr std::uint64_t kMaxRectCells = 1024;

// Colours of columns x rows values given bottom row first (row 0 the lowest y), returned top row
// first as images run; `flipX` puts the first column on the right (an x axis running leftwards),
// `flipY` the first row at the top (a y axis running downwards). Values without a colour (NaN)
// take `missing`, or stay clear.
std::vector<Rgba> gridColors(std::span<const double> values, std::uint32_t columns, std::uint32_t rows,
                             const ColorScale& scale, std::optional<Rgba> missing, bool flipX = false,
                             bool flipY = false);

// The colour scale a style block describes; an empty domain spans the finite values given (the
// positive ones on a log scale). Errors name '<path>.domain'.
ColorScale colorScaleOf(const ColorScaleSpec& spec, const std::vector<double>& values, const std::string& path);

// The colour scale a colour-bar legend shows: that of the heatmap layer it names by id, or its
// own. Throws "resolvePlotIR: colour bar layer '<id>' is no heatmap layer with data at
// 'figure.legends[<i>].colorBar.layer'" when no bound heatmap layer has that id.
ColorScale colorBarScale(const LegendSpec& legend, std::size_t legendIndex, const PlotSpec& spec, const BoundIR& bound);

struct GridDrawing {
  std::optional<ImageCommand> image;
  std::vector<RectCommand> rects;
};

// The cells spread evenly over `rect`, top row first.
GridDrawing drawGrid(std::vector<Rgba> cells, std::uint32_t columns, std::uint32_t rows, const RectF& rect);

}  // namespace Tarquell
