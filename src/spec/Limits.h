#pragma once
// Upper bounds on template values that would otherwise let a small template hang the
// process or exhaust memory. Each is checked before anything of that size is allocated or
// looped over, and its error names the template path of the offending value.
#include <cstdint>

namespace Tarquell {

// 2^27 pixels: 512 MiB of RGBA canvas, also the largest glyph bitmap rasterised.
inline constexpr std::uint64_t kMaxCanvasPixels = std::uint64_t{1} << 27;

// Panel cells of one layout; far beyond any readable grid.
inline constexpr std::uint64_t kMaxGridCells = 10000;

// Major ticks of one axis; each makes a tick, a grid line and a measured label.
inline constexpr std::uint64_t kMaxTickCount = 10000;

// Minor ticks of one axis (minorTickCount x (tickCount - 1)); each is a polyline.
inline constexpr std::uint64_t kMaxMinorTicks = 100000;

// Bins of one histogram layer; each bin is a drawn rectangle.
inline constexpr std::uint64_t kMaxHistogramBins = 100000;

// Bins x colour categories of one histogram layer: the cells counted and drawn.
inline constexpr std::uint64_t kMaxHistogramCells = 1000000;

// Cells of one heatmap (columns x rows, grid or 2-D bins): each is counted, coloured and drawn.
inline constexpr std::uint64_t kMaxHeatmapCells = std::uint64_t{1} << 24;

// Tick label patterns: digits after the point (precision) and the padded field width. More
// digits than a double holds only repeat noise, and each character is measured and drawn.
inline constexpr std::uint32_t kMaxTickLabelPrecision = 30;
inline constexpr std::uint32_t kMaxTickLabelWidth = 64;

// Font size in pixels; glyph bitmaps grow with its square.
inline constexpr float kMaxFontSizePx = 4096.0f;

// Series of one line or area layer; each is drawn as commands of its own.
inline constexpr std::uint32_t kMaxSeries = 100000;

// Series x x values of one stacked area layer: the cells summed.
inline constexpr std::uint64_t kMaxStackCells = 10000000;

// Entries of one dash pattern, and the dashes a layer's pattern may cut its lines into.
inline constexpr std::uint64_t kMaxDashEntries = 1024;
inline constexpr std::uint64_t kMaxDashes = 1000000;

// Widths of lines and rules, and marker sizes of line layers, in pixels.
inline constexpr float kMaxStrokeWidth = 10000.0f;

// Outline points of one area layer's series.
inline constexpr std::uint64_t kMaxPathPoints = 50000000;

// Bytes of the texts of a line or area layer's series field, over all rows.
inline constexpr std::uint64_t kMaxSeriesFieldBytes = 1000000000;

// Bytes of all the labels of one text layer, and of the distinct series names of one layer.
inline constexpr std::uint64_t kMaxLayerTextBytes = 10000000;

}  // namespace Tarquell
