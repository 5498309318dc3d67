/*
 * Turns legend specs into sized and then positioned draw records, in two passes. measureLegend and
 * measureColorBarLegend check a legend and compute its size from its icons and measured label
 * texts, leaving positions open. layoutLegendAreas takes the widest non-overlay legend as a
 * right-hand column and gives the rest of the content to the panels. placeLegends stacks the
 * measured legends of one group per vertical placement and hands each one to placeLegend, which
 * fixes the frame and every icon, tick and label in figure coordinates. applyLegendIcon writes a
 * layer's icon into element keys, so that measuring reads it like keys written by hand.
 */
#include "resolve/Legends.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "resolve/LineShape.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Builds the spec path used in a legend's error messages, for example index 2 gives
// figure.legends[2].
std::string legendPath(std::uint64_t legendIndex) { return "figure.legends[" + std::to_string(legendIndex) + "]"; }

// Reads an element's icon keys into a LegendIcon. The shape is compared after trimLower. A line
// uses iconColor as its stroke, along with iconLineWidth and iconDash. Swatch and marker icons use
// iconColor as their fill and take their outline from iconStrokeWidth and iconStrokeColor. Any
// other text is treated as a marker and passed, untrimmed, to parseMarkerShape.
LegendIcon legendIconStyle(const LegendElementSpec& element, Rgba iconColor, const std::string& e) {
  LegendIcon icon;
  const std::string shape = trimLower(element.iconShape);
  if (shape == "line") {
    icon.kind = LegendIconKind::line;
    icon.stroke = iconColor;
    icon.strokeWidth = checkedStrokeWidth(element.iconLineWidth, e + ".iconLineWidth");
    icon.dash = checkedDash(element.iconDash, e + ".iconDash");
    return icon;
  }
  icon.kind = shape == "swatch" ? LegendIconKind::swatch : LegendIconKind::marker;
  if (icon.kind == LegendIconKind::marker) icon.shape = parseMarkerShape(element.iconShape, e + ".iconShape");
  icon.fill = iconColor;
  icon.strokeWidth = checkedStrokeWidth(element.iconStrokeWidth, e + ".iconStrokeWidth");
  icon.stroke = parseColor(element.iconStrokeColor, e + ".iconStrokeColor");
  return icon;
}

// Formats a colour as lowercase #rrggbbaa with alpha last, so r=255, g=0, b=128, a=255 gives
// #ff0080ff; applyLegendIcon stores this text in the colour keys that measureLegendElement reads
// with parseColor.
std::string colorText(Rgba c) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out = "#";
  for (const std::uint8_t v : {c.r, c.g, c.b, c.a}) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

}  // namespace

// Checks one element and computes its size; the label is measured here but positioned later. An
// unset iconBox width or height falls back to iconSize. The width is label, gap and icon together,
// and the gap counts only when a label is shown: icon 10, label 40 and labelGap 5 give 55, and a
// hidden label gives 10. The height is the taller of label and icon.
MeasuredLegendElement measureLegendElement(const LegendElementSpec& element, const ITextEngine* engine,
                                           std::string_view elementPath) {
  const std::string e(elementPath);
  if (element.iconSize < 0.0f) failResolve("'" + e + ".iconSize' must be non-negative");
  if (element.labelGap < 0.0f) failResolve("'" + e + ".labelGap' must be non-negative");
  const float iconWidth = element.iconBox.width.value_or(element.iconSize);
  const float iconHeight = element.iconBox.height.value_or(element.iconSize);
  if (iconWidth < 0.0f || iconHeight < 0.0f) failResolve("'" + e + ".iconBox' width/height must be non-negative");

  const Rgba iconColor = parseColor(element.iconColor, e + ".iconColor");
  MeasuredLegendElement out;
  out.style = legendIconStyle(element, iconColor, e);
  out.icon.shape = out.style.shape;
  out.icon.fills = {iconColor};
  // Without an outline the stroke colour is the fill's, as it always was.
  out.icon.stroke = out.style.strokeWidth > 0.0f ? out.style.stroke : iconColor;
  out.icon.sizes = {element.iconSize};
  out.icon.strokeWidth = out.style.strokeWidth;
  // Unset icon x and y become 0 here; placeLegend does not use them and reads the spec's iconBox
  // again instead.
  out.iconBox = {element.iconBox.x.value_or(0.0f), element.iconBox.y.value_or(0.0f), iconWidth, iconHeight};

  float labelWidth = 0.0f, labelHeight = 0.0f;
  if (element.label.visible) {
    const TextBox box = measureTextBox(element.label, engine, e + ".label");
    out.label = makeTextElement(element.label, box, box.x, box.y, e + ".label.color", e + ".label.hAlign",
                                e + ".label.vAlign");
    labelWidth = box.width;
    labelHeight = box.height;
  }
  out.width = (out.label ? labelWidth + element.labelGap : 0.0f) + iconWidth;
  out.height = std::max(labelHeight, iconHeight);
  return out;
}

// Width is the widest element plus left and right padding. Height is the sum of the element
// heights, plus one gap between each pair of neighbours, plus top and bottom padding. For example,
// heights 12, 12 and 14 with gap 4 and padding 6 give 38 + 6 + 8 + 6 = 58. An explicit box width
// or height replaces the computed value.
MeasuredLegend measureLegend(const LegendSpec& legend, std::uint64_t legendIndex, const ITextEngine* engine) {
  const Padding& pad = legend.padding;
  const std::string path = legendPath(legendIndex);
  if (pad.left < 0.0f || pad.right < 0.0f || pad.top < 0.0f || pad.bottom < 0.0f || legend.gap < 0.0f) {
    failResolve("legend padding and gap must be non-negative at '" + path + "'");
  }
  MeasuredLegend out;
  out.legendIndex = legendIndex;
  out.elements.reserve(legend.legendElements.size());
  float maxWidth = 0.0f, sumHeight = 0.0f;
  for (std::size_t k = 0; k < legend.legendElements.size(); ++k) {
    out.elements.push_back(
        measureLegendElement(legend.legendElements[k], engine, path + ".legendElements[" + std::to_string(k) + "]"));
    maxWidth = std::max(maxWidth, out.elements.back().width);
    sumHeight += out.elements.back().height;
  }
  const std::size_t n = out.elements.size();
  // The guard keeps n - 1 from wrapping when there are no elements.
  const float gaps = n >= 2 ? static_cast<float>(n - 1) * legend.gap : 0.0f;
  out.width = legend.box.width ? *legend.box.width : maxWidth + pad.left + pad.right;
  out.height = legend.box.height ? *legend.box.height : ((sumHeight + pad.top) + gaps) + pad.bottom;
  if (out.width < 0.0f || out.height < 0.0f) failResolve("legend box width/height must be non-negative");
  return out;
}

namespace {
// Space between a tick's end and its label, used the same way when sizing and when placing.
constexpr float kColorBarLabelGap = 4.0f;
}

// The checks use negated comparisons, so NaN fails them too, and length must be strictly positive.
// Labels are measured only when tickCount is above 0 and tick labels are visible. Overhang is half
// the tallest label, so a label centred on the top or bottom tick stays inside the box. Width adds
// padding, strip thickness, tick length and, when there are labels, the label gap plus the widest
// label.
MeasuredLegend measureColorBarLegend(const LegendSpec& legend, std::uint64_t legendIndex, const ColorScale& scale,
                                     const ITextEngine* engine) {
  const Padding& pad = legend.padding;
  const std::string path = legendPath(legendIndex);
  const std::string barPath = path + ".colorBar";
  if (pad.left < 0.0f || pad.right < 0.0f || pad.top < 0.0f || pad.bottom < 0.0f) {
    failResolve("legend padding and gap must be non-negative at '" + path + "'");
  }
  const ColorBarSpec& bar = legend.colorBar;
  if (!(bar.length > 0.0f) || !std::isfinite(bar.length)) failResolve("colour bar length must be > 0 at '" + barPath + ".length'");
  if (!(bar.thickness >= 0.0f) || !std::isfinite(bar.thickness)) {
    failResolve("colour bar thickness must be non-negative at '" + barPath + ".thickness'");
  }
  if (!(bar.tickLength >= 0.0f) || !std::isfinite(bar.tickLength)) {
    failResolve("colour bar tickLength must be non-negative at '" + barPath + ".tickLength'");
  }
  if (bar.tickCount > kMaxTickCount) {
    failResolve("colour bar tickCount exceeds the limit of " + std::to_string(kMaxTickCount) + " at '" + barPath +
                ".tickCount'");
  }
  MeasuredColorBar m;
  m.scale = scale;
  m.tickColor = parseColor(bar.tickLabel.color, barPath + ".tickLabel.color");
  if (bar.tickCount > 0) m.ticks = colorBarTicks(scale, bar.tickCount, bar.tickLabelFormat, barPath);
  float tallest = 0.0f;
  if (bar.tickLabel.visible) {
    for (const ColorBarTick& tick : m.ticks) {
      TextStyle style = bar.tickLabel;
      style.text = tick.label;
      const TextBox box = measureTextBox(style, engine, barPath + ".tickLabel");
      m.labels.push_back(makeTextElement(style, box, box.x, box.y, barPath + ".tickLabel.color",
                                         barPath + ".tickLabel.hAlign", barPath + ".tickLabel.vAlign"));
      m.labelWidth = std::max(m.labelWidth, box.width);
      tallest = std::max(tallest, box.height);
    }
  }
  m.overhang = tallest * 0.5f;
  MeasuredLegend out;
  out.legendIndex = legendIndex;
  const float labels = m.labels.empty() ? 0.0f : kColorBarLabelGap + m.labelWidth;
  out.width = legend.box.width ? *legend.box.width : pad.left + bar.thickness + bar.tickLength + labels + pad.right;
  out.height = legend.box.height ? *legend.box.height : pad.top + m.overhang + bar.length + m.overhang + pad.bottom;
  if (out.width < 0.0f || out.height < 0.0f) failResolve("legend box width/height must be non-negative");
  out.colorBar = std::move(m);
  return out;
}

// Overlay legends take no column space. Content width 800 with non-overlay legends 120 and 90 wide
// gives a panel area 680 wide and a 120-wide column at x + 680, both starting below the title. A
// column that takes the whole width fails, so the panel area always keeps a positive width.
LegendAreas layoutLegendAreas(const std::vector<LegendSpec>& legends, const std::vector<MeasuredLegend>& measured,
                              const RectF& content, float titleHeight) {
  float columnWidth = 0.0f;
  for (const MeasuredLegend& m : measured) {
    if (!legends[m.legendIndex].overlay) columnWidth = std::max(columnWidth, m.width);
  }
  if (columnWidth >= content.width) failResolve("non-overlay legends leave no panel layout width");
  const float y = content.y + titleHeight;
  const float height = content.height - titleHeight;
  LegendAreas areas;
  areas.panelArea = {content.x, y, content.width - columnWidth, height};
  areas.legendColumn = {content.x + (content.width - columnWidth), y, columnWidth, height};
  return areas;
}

// Each placement is its own stack of the group's legends, kept in measured order. The stack starts
// at the top, middle or bottom of the area: with y 10, height 200 and legends summing to 60,
// centre starts at 80 and bottom at 150. Overflow is an error only if some member takes its y from
// the stack. A legend that is too wide is an error only if it has no explicit x.
void placeLegends(bool overlay, const RectF& area, const std::vector<LegendSpec>& legends,
                  const std::vector<MeasuredLegend>& measured, std::vector<std::optional<ResolvedLegend>>& placed) {
  for (const LegendPlacement placement : {LegendPlacement::top, LegendPlacement::center, LegendPlacement::bottom}) {
    const auto inStack = [&](const MeasuredLegend& m) {
      const LegendSpec& spec = legends[m.legendIndex];
      return spec.overlay == overlay && spec.placement == placement;
    };
    float sum = 0.0f;
    bool anyFloating = false;  // a legend without box.y takes its y from the stack
    for (const MeasuredLegend& m : measured) {
      if (!inStack(m)) continue;
      sum += m.height;
      if (!legends[m.legendIndex].box.y) anyFloating = true;
    }
    if (!(sum > 0.0f)) continue;
    if (sum > area.height && anyFloating) failResolve("stacked legends exceed their vertical placement area");

    float y = area.y;
    if (placement == LegendPlacement::center) {
      y = (area.height - sum) * 0.5f + area.y;
    } else if (placement == LegendPlacement::bottom) {
      y = area.height - sum + area.y;
    }
    for (std::size_t i = 0; i < measured.size(); ++i) {
      const MeasuredLegend& m = measured[i];
      if (!inStack(m)) continue;
      const LegendSpec& spec = legends[m.legendIndex];
      if (m.width > area.width && !spec.box.x) failResolve("legend width exceeds its horizontal placement area");
      placed[i] = placeLegend(spec, m, area, y);
      // The next legend moves down even when this one has an explicit y.
      y += m.height;
    }
  }
}

// Writes back the keys that legendIconStyle reads. A marker's enum value indexes the four names,
// reduced modulo 4 to stay inside the table, and size 0 keeps the element's own iconSize. A line
// stores its stroke as iconColor, because legendIconStyle takes a line's colour from there.
void applyLegendIcon(const LegendIcon& icon, LegendElementSpec& element) {
  switch (icon.kind) {
    case LegendIconKind::marker: {
      static constexpr const char* shapes[] = {"circle", "square", "diamond", "triangle"};
      element.iconShape = shapes[static_cast<std::size_t>(icon.shape) % 4];
      element.iconColor = colorText(icon.fill);
      if (icon.size > 0.0f) element.iconSize = icon.size;
      element.iconStrokeColor = colorText(icon.stroke);
      element.iconStrokeWidth = icon.strokeWidth;
      break;
    }
    case LegendIconKind::line:
      element.iconShape = "line";
      element.iconColor = colorText(icon.stroke);
      element.iconLineWidth = icon.strokeWidth;
      element.iconDash = icon.dash;
      break;
    case LegendIconKind::swatch:
      element.iconShape = "swatch";
      element.iconColor = colorText(icon.fill);
      element.iconStrokeColor = colorText(icon.stroke);
      element.iconStrokeWidth = icon.strokeWidth;
      break;
  }
}

// Without box x the legend is right-aligned in the area, and without box y it starts at startY. A
// colour bar legend returns once its strip, ticks and labels are placed; other legends lay out
// their elements top to bottom below the top padding.
ResolvedLegend placeLegend(const LegendSpec& legend, const MeasuredLegend& measured, const RectF& area, float startY) {
  const std::string path = legendPath(measured.legendIndex);
  ResolvedLegend out;
  out.frame.fill = parseColor(legend.background, path + ".background");
  out.frame.stroke = parseColor(legend.borderColor, path + ".borderColor");
  out.frame.strokeWidth = legend.borderWidth;

  const float x = legend.box.x ? *legend.box.x : area.x + area.width - measured.width;
  const float y = legend.box.y ? *legend.box.y : startY;
  out.frame.rect = {x, y, measured.width, measured.height};

  if (measured.colorBar) {
    const MeasuredColorBar& m = *measured.colorBar;
    const ColorBarSpec& bar = legend.colorBar;
    const RectF strip{x + legend.padding.left, y + legend.padding.top + m.overhang, bar.thickness, bar.length};
    out.strip = colorBarStrip(m.scale, strip, true);
    const float right = strip.x + strip.width;
    for (std::size_t i = 0; i < m.ticks.size(); ++i) {
      // Fraction 0 is at the bottom of the strip and 1 at the top: strip y 20, length 100 and
      // fraction 0.25 give ty = 95.
      const float ty = strip.y + strip.height * static_cast<float>(1.0 - m.ticks[i].fraction);
      if (bar.tickLength > 0.0f) {
        PolylineCommand tick;
        tick.points = {PointF{right, ty}, PointF{right + bar.tickLength, ty}};
        tick.color = m.tickColor;
        tick.width = 1.0f;
        out.ticks.push_back(std::move(tick));
      }
      if (i < m.labels.size()) {
        TextElement label = m.labels[i];
        label.box.x = right + bar.tickLength + kColorBarLabelGap;
        // Each label is centred on its tick, which is the room the overhang reserved.
        label.box.y = ty - label.box.height * 0.5f;
        out.labels.push_back(std::move(label));
      }
    }
    return out;
  }

  out.icons.reserve(measured.elements.size());
  float cy = y + legend.padding.top;
  for (std::size_t k = 0; k < measured.elements.size(); ++k) {
    const LegendElementSpec& spec = legend.legendElements[k];
    const MeasuredLegendElement& element = measured.elements[k];
    const float iconWidth = element.iconBox.width, iconHeight = element.iconBox.height;

    // An explicit icon box position is an absolute figure coordinate.
    const float iconX = spec.iconBox.x ? *spec.iconBox.x : x + legend.padding.left;
    // Without explicit y the icon is centred in its row, whose height is the taller of icon and
    // label.
    const float iconY = spec.iconBox.y ? *spec.iconBox.y : (element.height - iconHeight) * 0.5f + cy;
    switch (element.style.kind) {
      case LegendIconKind::marker: {
        MarkerBatch icon = element.icon;
        icon.positions = {PointF{iconWidth * 0.5f + iconX, iconHeight * 0.5f + iconY}};
        out.icons.push_back(std::move(icon));
        break;
      }
      case LegendIconKind::line: {
        const float cy = iconHeight * 0.5f + iconY;
        PolylineCommand line{{{iconX, cy}, {iconX + iconWidth, cy}}, element.style.stroke, element.style.strokeWidth,
                             LineCap::butt, LineJoin::bevel};
        out.lines.push_back(CommandGroup{{std::move(line)}, element.style.dash, false});
        break;
      }
      case LegendIconKind::swatch:
        out.swatches.push_back(RectCommand{{iconX, iconY, iconWidth, iconHeight}, element.style.fill,
                                           element.style.stroke, element.style.strokeWidth});
        break;
    }

    if (element.label) {
      TextElement label = *element.label;
      // By default the label sits labelGap to the right of the icon and is centred in the row like
      // the icon.
      label.box.x = spec.label.box.x ? *spec.label.box.x : (iconWidth + iconX) + spec.labelGap;
      label.box.y = spec.label.box.y ? *spec.label.box.y : (element.height - label.box.height) * 0.5f + cy;
      out.labels.push_back(std::move(label));
    }
    cy = cy + element.height;
    // Gaps come only between elements, matching the count in measureLegend.
    if (k + 1 < measured.elements.size()) cy = cy + legend.gap;
  }
  return out;
}

}  // namespace Tarquell
