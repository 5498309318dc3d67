#pragma once
// The drawable records that resolution produces and the command list carries.
#include <cstdint>
#include <string_view>
#include <vector>

#include "scene/Geometry.h"

namespace Tarquell {

struct RectCommand {
  RectF rect;
  Rgba fill;
  Rgba stroke;
  float strokeWidth = 0.0f;
};

enum class LineCap : std::uint8_t { butt = 0, square = 1, round = 2 };
enum class LineJoin : std::uint8_t { miter = 0, bevel = 1, round = 2 };

struct PolylineCommand {
  std::vector<PointF> points;
  Rgba color;
  float width = 1.0f;
  LineCap cap = LineCap::butt;
  LineJoin join = LineJoin::bevel;
};

enum class FillRule : std::uint8_t { nonZero = 0, evenOdd = 1 };

// One or more closed rings filled as one shape: a point is inside by its winding number
// (non-zero) or by the parity of the ring edges around it (even-odd).
struct FillPathCommand {
  std::vector<PointF> points;          // the rings one after another
  std::vector<std::uint32_t> ringEnds; // one past the last point of each ring, ascending
  Rgba fill;
  FillRule rule = FillRule::nonZero;
};

enum class MarkerShape : std::uint8_t { circle = 0, square = 1, diamond = 2, triangle = 3 };

struct MarkerBatch {
  MarkerShape shape = MarkerShape::circle;
  std::vector<PointF> positions;
  std::vector<Rgba> fills;  // one for all markers, or one per position
  Rgba stroke;
  std::vector<float> sizes;  // one for all markers, or one per position
  float strokeWidth = 0.0f;
};

// A grid of colours stretched over a rectangle, drawn nearest-neighbour: each pixel takes the cell
// that holds its centre (scene/ImageCells.h). Cells run row by row from the top left.
struct ImageCommand {
  RectF rect;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::vector<Rgba> cells;  // columns x rows; a command whose count differs draws nothing
};

// Throws std::runtime_error "resolvePlotIR: unsupported marker shape '<text>' at '<path>'".
MarkerShape parseMarkerShape(std::string_view text, std::string_view path);

}  // namespace Tarquell
