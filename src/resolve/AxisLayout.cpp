/*
 * Lays out a panel's axes around its data rectangle and builds their drawing. measureAxis finds,
 * for a trial length, how far one axis reaches across (thickness) and past its ends (overhangs)
 * from its tick labels and title. resolveDataRect turns the four axes' extents into margins and
 * shrinks the axis area by them twice, because tick positions and label sizes depend on the
 * length. buildAxis then emits line, tick and grid polylines and label and title text on the outer
 * side of the finished rectangle. Both measuring and building run the same setting and tick-limit
 * checks.
 */
#include "resolve/AxisLayout.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "resolve/AxisDomains.h"
#include "resolve/AxisTicks.h"
#include "resolve/TickFormat.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/Scales.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Every tick makes a polyline and every major tick a measured label, so their numbers are
// bounded before any position is computed. Minor ticks count only where they would be made.
void checkTickLimits(const AxisSpec& axis, std::string_view axisPath) {
  if (axis.tickCount > kMaxTickCount) {
    failResolve("tickCount exceeds the limit of " + std::to_string(kMaxTickCount) + " at '" + std::string(axisPath) +
                ".tickCount'");
  }
  if (axis.tickMode == TickMode::values && axis.tickValues.size() > kMaxTickCount) {
    failResolve("tickValues exceed the limit of " + std::to_string(kMaxTickCount) + " at '" + std::string(axisPath) +
                ".tickValues'");
  }
  // 64-bit arithmetic keeps the product of two 32-bit counts from wrapping. For example, 10 majors
  // with 4 minors each give 4 × 9 = 36.
  const std::uint64_t majors = majorTickBound(axis);
  // The same condition under which buildAxis asks for minor ticks.
  if (axis.tickLineVisible && axis.showMinorTicks && axis.minorTickCount > 0 && majors > 1) {
    const std::uint64_t minor = std::uint64_t{axis.minorTickCount} * (majors - 1u);
    if (minor > kMaxMinorTicks) {
      failResolve("minor ticks exceed the limit of " + std::to_string(kMaxMinorTicks) + " at '" + std::string(axisPath) +
                  ".minorTickCount'");
    }
  }
}

// Checks shared by measuring and building a visible axis.
void checkAxisSettings(const AxisSpec& axis, std::string_view axisPath) {
  // Called only for its validation of the "scale" key; the kind is discarded.
  scaleKindOf(axis, axisPath);
  if (axis.lineWidth < 0.0f || axis.tickWidth < 0.0f || axis.tickLength < 0.0f || axis.gridWidth < 0.0f) {
    failResolve("negative axis widths/lengths are not allowed at '" + std::string(axisPath) + "'");
  }
  checkTickLimits(axis, axisPath);
}

// Tick labels are measured without an explicit position so that only their size counts.
TextBox measureTickLabel(const AxisSpec& axis, const AxisTicks& ticks, std::uint32_t index,
                         const ITextEngine* engine, std::string_view axisPath, TextStyle& labelStyle) {
  // labelStyle is an out parameter so the caller can build the label element from the exact style
  // that was measured.
  labelStyle = axis.tickLabel;
  labelStyle.text = tickLabelText(axis, ticks, index, axisPath);
  labelStyle.box.x.reset();
  labelStyle.box.y.reset();
  TextBox box = measureTextBox(labelStyle, engine, std::string(axisPath) + ".tickLabels[" + std::to_string(index) + "]");
  if (box.width < 0.0f || box.height < 0.0f) {
    failResolve("measured tick label size is negative at '" + std::string(axisPath) + "'");
  }
  return box;
}

// Offset of the axis title's centre along the axis.
float titleAnchor(const AxisSpec& axis, const std::vector<float>& positions, float length) {
  const bool noTicks = positions.empty();
  switch (axis.titlePosition) {
    // Example: ticks at 10 and 190 centre the title at 100; without ticks it sits at half the
    // length.
    case AxisTitlePosition::start: return noTicks ? 0.0f : positions.front();
    case AxisTitlePosition::end: return noTicks ? length : positions.back();
    default: return noTicks ? length * 0.5f : (positions.front() + positions.back()) * 0.5f;
  }
}

// Only half the line's width lies outside, since the line runs along the data rectangle's edge.
float lineBand(const AxisSpec& axis) { return axis.axisLineVisible ? axis.lineWidth * 0.5f : 0.0f; }
float tickBand(const AxisSpec& axis) { return axis.tickLineVisible ? axis.tickLength : 0.0f; }

PolylineCommand segment(PointF a, PointF b, Rgba color, float width) {
  PolylineCommand line;
  line.points = {a, b};
  line.color = color;
  line.width = width;
  line.cap = LineCap::butt;
  line.join = LineJoin::bevel;
  return line;
}

}  // namespace

std::vector<float> tickPositions(float length, float tickWidth, std::uint32_t tickCount) {
  std::vector<float> positions;
  if (tickCount == 0) return positions;
  // Outer ticks are inset by half their width so they stay inside the length. Example: length 100,
  // width 2 and 3 ticks give inset 1, last 99, step 49, so positions 1, 50 and 99.
  float inset = tickWidth > 0.0f ? tickWidth * 0.5f : 0.0f;
  float last = length - inset;
  // When the ticks are wider than the axis, every position collapses to the middle.
  if (inset > last) {
    inset = length * 0.5f;
    last = length * 0.5f;
  }
  if (tickCount == 1) {
    positions.push_back((last + inset) * 0.5f);
    return positions;
  }
  const float step = (last - inset) / static_cast<float>(tickCount - 1);
  positions.reserve(tickCount);
  for (std::uint32_t i = 0; i < tickCount; ++i) positions.push_back(step * static_cast<float>(i) + inset);
  return positions;
}

std::vector<float> minorTickPositions(const std::vector<float>& major, std::uint32_t minorTickCount) {
  std::vector<float> positions;
  if (major.size() < 2 || minorTickCount == 0) return positions;
  positions.reserve((major.size() - 1) * minorTickCount);
  // Example: majors 0, 10 and 20 with 4 minors give divisions 5 and step 2, so minors at 2, 4, 6,
  // 8, 12, 14, 16 and 18.
  const float divisions = static_cast<float>(minorTickCount) + 1.0f;
  for (std::size_t k = 0; k + 1 < major.size(); ++k) {
    const float a = major[k];
    const float step = (major[k + 1] - a) / divisions;
    for (std::uint32_t j = 1; j <= minorTickCount; ++j) positions.push_back(a + static_cast<float>(j) * step);
  }
  return positions;
}

double tickValue(std::uint32_t index, std::uint32_t count, AxisDomain domain, bool invert) {
  // A single tick shows the middle of the domain. Example: domain 0..50 with 6 ticks puts index 1
  // at t = 0.2, which is 10, or 40 when inverted.
  double t = count == 1 ? 0.5 : static_cast<double>(index) / static_cast<double>(count - 1);
  if (invert) t = 1.0 - t;
  return (domain.max - domain.min) * t + domain.min;
}

std::string formatTickLabel(double value, const AxisSpec& axis, std::string_view axisPath) {
  // Empty and "auto" are compared trimmed and lowercased, but the pattern is parsed from the
  // original text.
  const std::string format = trimLower(axis.tickLabelFormat);
  if (!format.empty() && format != "auto") {
    const TickPatternParse parsed = parseTickPattern(axis.tickLabelFormat);
    const std::string at = " at '" + std::string(axisPath) + ".tickLabelFormat'";
    switch (parsed.status) {
      case TickPatternStatus::ok: return formatTickPattern(value, parsed.pattern);
      case TickPatternStatus::precisionTooLarge:
        failResolve("tick label format precision exceeds the limit of " + std::to_string(kMaxTickLabelPrecision) + at);
      case TickPatternStatus::widthTooLarge:
        failResolve("tick label format width exceeds the limit of " + std::to_string(kMaxTickLabelWidth) + at);
      default: failResolve("unsupported tick label format '" + axis.tickLabelFormat + "'" + at);
    }
  }
  // to_chars follows the "C" locale's %.6g whatever the process locale says.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  std::string text(buffer, result.ptr);
  // Only an exact negative zero prints as "-0"; it is shown as "0".
  if (text == "-0") text = "0";
  return text;
}

AxisExtent measureAxis(const AxisSpec& axis, bool isX, AxisDomain domain, float candidateLength,
                       const ITextEngine* engine, std::string_view axisPath) {
  // An invisible axis takes no space and skips all checks.
  if (!axis.visible) return {};
  checkAxisSettings(axis, axisPath);
  const float b = candidateLength;
  // Minor ticks are not requested here because they do not affect the space an axis needs.
  const AxisTicks ticks = axisTicks(axis, domain, b, false, axisPath);
  const std::vector<float>& positions = ticks.major;

  float start = 0.0f, end = 0.0f, maxLabelWidth = 0.0f, maxLabelHeight = 0.0f;
  if (axis.tickLabel.visible) {
    TextStyle labelStyle;
    for (std::uint32_t i = 0; i < positions.size(); ++i) {
      const float o = positions[i];
      const TextBox box = measureTickLabel(axis, ticks, i, engine, axisPath, labelStyle);
      const float w = box.width, h = box.height;
      if (isX) {
        // Labels are centred on their ticks. Example: a 30-wide label at offset 1 reaches 14 past
        // the left end. For y axes, offsets run up from the bottom while the start overhang is at
        // the top, hence b - o.
        start = std::max(start, w * 0.5f - o);
        end = std::max(end, o + w * 0.5f - b);
      } else {
        start = std::max(start, h * 0.5f - (b - o));
        end = std::max(end, h * 0.5f - o);
      }
      maxLabelWidth = std::max(maxLabelWidth, w);
      maxLabelHeight = std::max(maxLabelHeight, h);
    }
  }

  float titleWidth = 0.0f, titleHeight = 0.0f;
  if (axis.title.visible) {
    const TextBox title = measureTextBox(axis.title, engine, std::string(axisPath) + ".title");
    titleWidth = title.width;
    titleHeight = title.height;
    const bool alongFixed = isX ? axis.title.box.x.has_value() : axis.title.box.y.has_value();
    // A title whose position along the axis is fixed adds no overhang.
    if (!alongFixed) {
      const float c = titleAnchor(axis, positions, b);
      const float half = (isX ? titleWidth : titleHeight) * 0.5f;
      const float low = std::max(half - c, 0.0f);
      const float high = std::max(half + c - b, 0.0f);
      if (isX) {
        start = std::max(start, low);
        end = std::max(end, high);
      } else {
        start = std::max(start, high);
        end = std::max(end, low);
      }
    }
  }

  const float line = lineBand(axis);
  const float tick = tickBand(axis);
  // The label band counts the tick length, the gap and the largest label size across the axis.
  const float labels = (!positions.empty() && axis.tickLabel.visible)
                           ? tick + axis.tickValueGap + (isX ? maxLabelHeight : maxLabelWidth)
                           : 0.0f;
  float titleBand = 0.0f;
  if (axis.title.visible) {
    const bool acrossFixed = isX ? axis.title.box.y.has_value() : axis.title.box.x.has_value();
    // The title stacks outside the labels, or the ticks when labels are hidden, plus the line. A
    // fixed across-axis position removes its band.
    if (!acrossFixed) titleBand = (axis.tickLabel.visible ? labels : tick) + line + (isX ? titleHeight : titleWidth);
  }
  // The axis needs as much as its widest band.
  const float thickness = std::max({line, tick, labels, titleBand});
  return {thickness, std::max(start, 0.0f), std::max(end, 0.0f)};
}

RectF resolveDataRect(const PanelSpec& panel, std::uint32_t panelIndex, const std::array<AxisDomain, 4>& domains,
                      const RectF& axisArea, float panelTitleHeight, const ITextEngine* engine) {
  const auto measure = [&](AxisSlot slot, bool isX, const RectF& candidate) {
    return measureAxis(axisSpecFor(panel, slot), isX, domains[static_cast<std::size_t>(slot)],
                       isX ? candidate.width : candidate.height, engine, axisPathFor(panelIndex, slot));
  };

  RectF candidate = axisArea;
  // The first pass measures against the whole axis area; the second re-measures at the lengths the
  // first produced. Each pass subtracts its margins from axisArea, not from the previous
  // rectangle, and the second result is returned unmeasured.
  for (int pass = 0; pass < 2; ++pass) {
    const AxisExtent x = measure(AxisSlot::xPrimary, true, candidate);
    const AxisExtent xs = measure(AxisSlot::xSecondary, true, candidate);
    const AxisExtent y = measure(AxisSlot::yPrimary, false, candidate);
    const AxisExtent ys = measure(AxisSlot::ySecondary, false, candidate);

    AxisMargins m;
    // The left margin must hold the primary y axis and any x-axis labels or titles overhanging the
    // left end.
    m.left = std::max({y.thickness, x.startOverhang, xs.startOverhang});
    m.right = std::max({ys.thickness, x.endOverhang, xs.endOverhang});
    // Tick labels overhanging the top may use the panel title's band above the axis area.
    m.top = std::max(xs.thickness, std::max(0.0f, std::max(y.startOverhang, ys.startOverhang) - panelTitleHeight));
    m.bottom = std::max({x.thickness, y.endOverhang, ys.endOverhang});

    const RectF rect{axisArea.x + m.left, axisArea.y + m.top, axisArea.width - m.left - m.right,
                     axisArea.height - m.top - m.bottom};
    // Written as !(> 0) so a NaN size fails as well.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) {
      failResolve("axis decorations leave no data space at 'panels[" + std::to_string(panelIndex) + "]'");
    }
    candidate = rect;
  }
  return candidate;
}

ResolvedAxis buildAxis(const AxisSpec& axis, bool isX, bool isSecondary, const RectF& dataRect, AxisDomain domain,
                       const ITextEngine* engine, std::string_view axisPath) {
  ResolvedAxis out;
  if (!axis.visible) return out;
  checkAxisSettings(axis, axisPath);
  const std::string path(axisPath);

  // Start point, direction of the outside, and the axis length.
  PointF start;
  float length, dir;
  // dir is the outward direction in screen coordinates. The primary x axis sits on the bottom edge
  // and points down (+1), the secondary on the top (−1). The primary y axis sits on the left (−1),
  // the secondary on the right (+1), and y axes start at the bottom.
  if (isX) {
    length = dataRect.width;
    start = {dataRect.x, isSecondary ? dataRect.y : dataRect.y + dataRect.height};
    dir = isSecondary ? -1.0f : 1.0f;
  } else {
    length = dataRect.height;
    start = {isSecondary ? dataRect.x + dataRect.width : dataRect.x, dataRect.y + dataRect.height};
    dir = isSecondary ? 1.0f : -1.0f;
  }
  const PointF end = isX ? PointF{start.x + dataRect.width, start.y} : PointF{start.x, dataRect.y};

  if (axis.axisLineVisible) {
    out.axisLine = segment(start, end, parseColor(axis.lineColor, path + ".lineColor"), axis.lineWidth);
  }

  // Minor ticks are asked for only when they will be drawn, matching the limit check.
  const AxisTicks ticks = axisTicks(axis, domain, length, axis.tickLineVisible && axis.showMinorTicks, axisPath);
  const std::vector<float>& positions = ticks.major;
  const std::vector<float>& minor = ticks.minor;

  const Rgba tickColor = axis.tickLineVisible ? parseColor(axis.tickColor, path + ".tickColor") : Rgba{0, 0, 0, 255};
  // Parsed whatever the grid setting is, so a bad gridColor fails even without grid lines; the
  // label colour is parsed only to check it.
  const Rgba gridColor = parseColor(axis.gridColor, path + ".gridColor");
  if (axis.tickLabel.visible) parseColor(axis.tickLabel.color, path + ".tickLabel.color");

  const auto tickAt = [&](float o, float len) {
    if (isX) return segment({start.x + o, start.y}, {start.x + o, dir * len + start.y}, tickColor, axis.tickWidth);
    // Offsets on y axes are subtracted from start.y because they count upward from the bottom.
    return segment({start.x, start.y - o}, {dir * len + start.x, start.y - o}, tickColor, axis.tickWidth);
  };

  if (axis.tickLineVisible) out.ticks.reserve(positions.size() + minor.size());
  if (axis.grid) out.gridLines.reserve(positions.size());
  for (const float o : positions) {
    if (axis.tickLineVisible) out.ticks.push_back(tickAt(o, axis.tickLength));
    if (axis.grid) {
      if (isX) {
        // Grid lines run inward across the whole data rectangle, opposite to dir.
        out.gridLines.push_back(segment({start.x + o, start.y}, {start.x + o, start.y - dir * dataRect.height},
                                        gridColor, axis.gridWidth));
      } else {
        out.gridLines.push_back(segment({start.x, start.y - o}, {start.x - dir * dataRect.width, start.y - o},
                                        gridColor, axis.gridWidth));
      }
    }
  }
  // Minor ticks are drawn at half the major tick length.
  for (const float o : minor) out.ticks.push_back(tickAt(o, axis.tickLength * 0.5f));

  const float line = lineBand(axis);
  const float tick = tickBand(axis);
  float maxLabelAcross = 0.0f;  // label height for x axes, width for y axes
  if (axis.tickLabel.visible) {
    const float g = tick + axis.tickValueGap;
    const std::string colorPath = path + ".tickLabel.color";
    const std::string hAlignPath = path + ".tickLabel.hAlign";
    const std::string vAlignPath = path + ".tickLabel.vAlign";
    TextStyle labelStyle;
    out.tickLabels.reserve(positions.size());
    for (std::uint32_t i = 0; i < positions.size(); ++i) {
      const float o = positions[i];
      const TextBox box = measureTickLabel(axis, ticks, i, engine, axisPath, labelStyle);
      const float lw = box.width, lh = box.height;
      float x, y;
      if (isX) {
        x = (start.x + o) - lw * 0.5f;
        y = dir * g + start.y;
        // On the top or left side, labels are moved back by their own size so their near edge
        // keeps the gap.
        if (dir < 0.0f) y -= lh;
      } else {
        y = (start.y - o) - lh * 0.5f;
        x = dir * g + start.x;
        if (dir < 0.0f) x -= lw;
      }
      out.tickLabels.push_back(makeTextElement(labelStyle, box, x, y, colorPath, hAlignPath, vAlignPath));
      maxLabelAcross = std::max(maxLabelAcross, isX ? lh : lw);
    }
  }

  if (axis.title.visible) {
    const TextBox box = measureTextBox(axis.title, engine, path + ".title");
    const float tw = box.width, th = box.height;
    const float c = titleAnchor(axis, positions, length);
    // The title clears the line, the tick, and the gap plus the largest label when labels are
    // shown.
    float distance = line + tick;
    if (axis.tickLabel.visible) distance = distance + axis.tickValueGap + maxLabelAcross;
    float x, y;
    if (isX) {
      x = (start.x + c) - tw * 0.5f;
      y = dir * distance + start.y;
      if (dir < 0.0f) y -= th;
    } else {
      y = (start.y - c) - th * 0.5f;
      x = dir * distance + start.x;
      if (dir < 0.0f) x -= tw;
    }
    // A fixed x or y from the title box replaces the computed coordinate independently of the
    // other.
    if (axis.title.box.x) x = *axis.title.box.x;
    if (axis.title.box.y) y = *axis.title.box.y;
    out.title = makeTextElement(axis.title, box, x, y, path + ".title.color", path + ".title.hAlign",
                                path + ".title.vAlign");
  }
  return out;
}

}  // namespace Tarquell
