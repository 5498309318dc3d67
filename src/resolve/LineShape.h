#pragma once
// Shared by the line, area and rule layers: columns read with gaps, the step modes, and the
// checks of stroke widths and dash patterns.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bind/DataView.h"
#include "resolve/AxisDomain.h"
#include "resolve/LegendIcon.h"
#include "scene/Geometry.h"

namespace Tarquell {

enum class StepMode : std::uint8_t { linear = 0, after = 1, before = 2, mid = 3 };

// "linear", "step-after", "step-before" or "step-mid".
StepMode parseStepMode(const std::string& text, const std::string& path);

// The column's values with every NaN or infinite value read as NaN: a gap in the line.
// Instants (datetime columns) read as their nanoseconds, as a time axis places them.
std::vector<double> readWithGaps(const DataView& column, std::uint32_t rows, const std::string& path);

// readWithGaps without the copy where the column already holds doubles: `values` then reads
// the column itself, NaN and infinite values included, so readers take every non-finite value
// for a gap. The checks and messages are those of readWithGaps.
struct GappedValues {
  std::vector<double> owned;
  std::span<const double> values;
};
GappedValues viewWithGaps(const DataView& column, std::uint32_t rows, const std::string& path);

// Smallest and largest finite value, or nothing when there is none.
std::optional<std::pair<double, double>> finiteRange(std::span<const double> values);

// finiteRange of readWithGaps(column, rows, path), with its checks, without a copy of the column.
std::optional<std::pair<double, double>> finiteRangeOf(const DataView& column, std::uint32_t rows,
                                                       const std::string& path);

// Appends the drawn vertices of one unbroken run of points: the points themselves (linear),
// or a staircase that holds each y until the next x (after), jumps to the next y first
// (before), or changes y halfway between the two x (mid).
void appendStepped(std::span<const PointF> run, StepMode mode, std::vector<PointF>& out);

// A width in pixels: finite and >= 0, at most kMaxStrokeWidth; throws "<what> must be a number
// from 0 to <max> at '<path>'" otherwise.
float checkedStrokeWidth(float width, const std::string& path, const char* what = "stroke width");

// The legend swatch of a filled layer (areas, bars): its fill at its fill opacity, its outline.
LegendIcon swatchLegendIcon(const std::string& fillColor, float fillOpacity, const std::string& strokeColor,
                            float strokeWidth, const std::string& layerPath);

// A dash pattern as drawn: empty for solid; an odd list is repeated once, as SVG does.
// Entries must be finite and >= 0, not all 0, and at most kMaxDashEntries; throws at `path`.
std::vector<float> checkedDash(const std::vector<float>& dash, const std::string& path);

// Total length in pixels of a polyline, for bounding the dashes it makes.
double polylineLength(std::span<const PointF> points);

// Throws "resolvePlotIR: dash pattern makes more than <N> dashes at '<path>'" when dashing
// lines of this total length would.
void checkDashCount(const std::vector<float>& dash, double totalLength, const std::string& path);

}  // namespace Tarquell
