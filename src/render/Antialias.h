#pragma once
// Opt-in smooth edges: rectangles, polylines and markers drawn as their exact shapes
// (scene/ShapeGeometry.h), each pixel blended with the rule at coverage x alpha. Whole
// pixels a shape covers get exactly the colour the whole-pixel rule gives them.
#include <optional>

#include "render/Primitives.h"
#include "scene/CommandList.h"
#include "scene/WorkBudget.h"

namespace Tarquell {

// Whether one segment of the line covers every pixel of `vis` whole: smoothing then changes
// nothing, and the line is a plain fill of `vis`.
bool polylineCoversArea(const PolylineCommand& line, const PixelRect& vis);

// Smooth drawing over one render. Its sampling work is bounded: 256 samples' worth per
// canvas pixel and per point of the command, which every ordinary figure stays far below;
// lines and markers beyond it (thousands of canvas-wide lines, say) keep whole-pixel edges
// rather than taking unbounded time.
class Antialiaser {
 public:
  // Lines and markers smoothed are charged to `work` with the sampling cost they take.
  explicit Antialiaser(const Canvas& canvas, WorkBudget* work = nullptr);
  // Draws a rect, polyline or markers command and returns true; false for other commands
  // and for those beyond the budget, which are then drawn without smoothing.
  bool draw(Canvas& canvas, const DrawCommand& command, const std::optional<PixelRect>& clip);

 private:
  static constexpr double kWorkPerPixel = 256.0;
  static constexpr double kWorkFloor = 16777216.0;
  double budget_;
  WorkBudget* work_;
};

}  // namespace Tarquell
