#pragma once
// The space axes need around the data rectangle, the data rectangle itself, and axis decorations.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/AxisDomain.h"
#include "resolve/PlotIR.h"
#include "scene/Geometry.h"
#include "spec/PlotSpec.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// What one axis needs outside the data rectangle. The overhangs are along the axis in screen
// order: left/right end for x axes, top/bottom end for y axes.
struct AxisExtent {
  float thickness = 0.0f;
  float startOverhang = 0.0f;
  float endOverhang = 0.0f;
};

struct AxisMargins {
  float left = 0.0f;
  float right = 0.0f;
  float top = 0.0f;
  float bottom = 0.0f;
};

// Offsets from the axis start (left end of x axes, bottom end of y axes).
std::vector<float> tickPositions(float length, float tickWidth, std::uint32_t tickCount);
std::vector<float> minorTickPositions(const std::vector<float>& major, std::uint32_t minorTickCount);
// The value shown by tick i of n, following the axis direction when inverted.
double tickValue(std::uint32_t index, std::uint32_t count, AxisDomain domain, bool invert);
// "auto": six significant digits in the C notation, independent of the process locale; else a
// printf-style pattern (see TickFormat.h), failing on anything else when the label is made.
std::string formatTickLabel(double value, const AxisSpec& axis, std::string_view axisPath);

AxisExtent measureAxis(const AxisSpec& axis, bool isX, AxisDomain domain, float candidateLength,
                       const ITextEngine* engine, std::string_view axisPath);

// `domains` in slot order (xPrimary, xSecondary, yPrimary, ySecondary).
RectF resolveDataRect(const PanelSpec& panel, std::uint32_t panelIndex, const std::array<AxisDomain, 4>& domains,
                      const RectF& axisArea, float panelTitleHeight, const ITextEngine* engine);

ResolvedAxis buildAxis(const AxisSpec& axis, bool isX, bool isSecondary, const RectF& dataRect, AxisDomain domain,
                       const ITextEngine* engine, std::string_view axisPath);

}  // namespace Tarquell
