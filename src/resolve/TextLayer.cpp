/*
 * Resolves a text layer, which draws labels taken from one field at positions given by two others.
 * `contributeTextDomains` runs first: it marks the x and y axis slots and registers the layer's x
 * and y fields and their ranges as domain sources. `resolveText` runs once the domains are fixed.
 * It maps each row to pixels, measures the row's label and offsets its box by the alignment into
 * one command group. Both resolve fields through `textDataset`. `textLegendIcon` draws the layer
 * as a swatch in its text colour.
 */
#include <charconv>
#include <cmath>
#include <string>
#include <variant>

#include "resolve/AxisDomains.h"
#include "resolve/FieldAccess.h"
#include "resolve/LayerResolvers.h"
#include "resolve/LineShape.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/ScatterLayer.h"
#include "resolve/TickFormat.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// Checks the dataset and all three field indices before any of them is used, so callers can index
// `ds.fields` directly.
const BoundDataset& textDataset(const TextBinding& b, const std::vector<BoundDataset>& datasets, const std::string& lp) {
  if (b.datasetIndex >= datasets.size()) failResolve("text dataset index out of range at '" + lp + "'");
  const BoundDataset& ds = datasets[b.datasetIndex];
  const std::size_t fields = ds.fields.size();
  if (b.x >= fields || b.y >= fields || b.text >= fields) failResolve("text field index out of range at '" + lp + "'");
  return ds;
}

std::string shortest(double v) {
  char buffer[32];
  // -0 compares equal to 0.0, so it prints as "0" rather than "-0".
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v == 0.0 ? 0.0 : v);
  return std::string(buffer, r.ptr);
}

// The label of every row: strings as they are, numbers through the layer's format.
std::vector<std::string> labelsOf(const DataView& column, std::uint32_t rows, const std::string& format,
                                  const std::string& fieldPath, const std::string& formatPath) {
  if (column.count != rows) failResolve("text field size mismatch at '" + fieldPath + "'");
  std::vector<std::string> out;
  const auto tooLong = [&] {
    failResolve("text layer labels hold more than " + std::to_string(kMaxLayerTextBytes) + " bytes at '" + fieldPath +
                "'");
  };
  if (column.kind == ColumnKind::string) {
    // Counted before anything is copied: one long text may stand on every row.
    std::uint64_t bytes = 0;
    forEachString(column, fieldPath, [&](std::size_t, std::string_view text) { bytes += text.size(); });
    if (bytes > kMaxLayerTextBytes) tooLong();
    // Strings are copied only after the byte check above, so an oversized column fails without
    // allocating its labels.
    out = readStringField(column, fieldPath);
  } else if (column.kind == ColumnKind::boolean) {
    const std::vector<bool> values = readBooleanField(column, fieldPath);
    out.reserve(values.size());
    for (const bool v : values) out.emplace_back(v ? "true" : "false");
  } else {
    // The format is trimmed and lowercased before comparing, so " Auto " counts as automatic. Any
    // other text must parse as a tick pattern.
    const bool automatic = trimLower(format) == "auto" || format.empty();
    TickPattern pattern;
    if (!automatic) {
      const TickPatternParse parsed = parseTickPattern(format);
      if (parsed.status != TickPatternStatus::ok) failResolve("unsupported format '" + format + "' at '" + formatPath + "'");
      pattern = parsed.pattern;
    }
    // Label texts are numbers or strings; instants have no label format here.
    if (column.kind == ColumnKind::datetime) failResolve("field must be numeric at '" + fieldPath + "'");
    const std::vector<double> values = readWithGaps(column, rows, fieldPath);
    out.reserve(values.size());
    for (const double v : values) {
      if (std::isnan(v)) {
        out.emplace_back();  // no label for a missing value
      } else {
        out.push_back(automatic ? shortest(v) : formatTickPattern(v, pattern));
      }
    }
  }
  // Boolean and formatted number labels only have a known length once built, so all kinds are
  // bounded here as well.
  std::size_t total = 0;
  for (const std::string& s : out) total += s.size();
  if (total > kMaxLayerTextBytes) tooLong();
  return out;
}

}  // namespace

// The slots are marked even when the binding is not text. Domain sources are added only for a text
// binding.
void contributeTextDomains(const LayerDomainInput& in, DomainSlots& slots, LayerPrecompute&) {
  markSlot(slots, in.xSlot, AxisMark::data, in.panelIndex);
  markSlot(slots, in.ySlot, AxisMark::data, in.panelIndex);
  const auto* b = std::get_if<TextBinding>(&in.bound.binding);
  if (!b) return;
  const std::string& lp = in.layerPath;
  const BoundDataset& ds = textDataset(*b, in.datasets, lp);
  const TextLayerSpec& spec = in.layer.text;
  const std::string xPath = lp + ".mapping.x.field", yPath = lp + ".mapping.y.field";
  const std::vector<double> x = readWithGaps(ds.fields[b->x], ds.rowCount, xPath);
  const std::vector<double> y = readWithGaps(ds.fields[b->y], ds.rowCount, yPath);
  slotState(slots, in.xSlot)
      .sources.push_back({ds.fields[b->x], spec.domainPadding, lp, xPath, spec.x.field, true, finiteRange(x)});
  slotState(slots, in.ySlot)
      .sources.push_back({ds.fields[b->y], spec.domainPadding, lp, yPath, spec.y.field, true, finiteRange(y)});
}

std::optional<ResolvedLayer> resolveText(const LayerResolveInput& in, LayerPrecompute&) {
  const auto* b = std::get_if<TextBinding>(&in.bound.binding);
  if (!b) return std::nullopt;
  const std::string lp = layerPathFor(in.panelIndex, in.layerIndex);
  const TextLayerSpec& spec = in.layer.text;
  const BoundDataset& ds = textDataset(*b, in.datasets, lp);
  const std::uint32_t n = ds.rowCount;
  // The offsets are added to every pixel position, so they are rejected before any row is read.
  if (!std::isfinite(spec.dx) || !std::isfinite(spec.dy)) failResolve("text offsets must be finite at '" + lp + ".config'");
  const std::vector<double> x = readWithGaps(ds.fields[b->x], n, lp + ".mapping.x.field");
  const std::vector<double> y = readWithGaps(ds.fields[b->y], n, lp + ".mapping.y.field");
  const std::vector<std::string> labels =
      labelsOf(ds.fields[b->text], n, spec.format, lp + ".mapping.text.field", lp + ".config.format");

  const std::string stylePath = lp + ".style";
  TextStyle style = spec.style;
  // The style is a copy, and its box is cleared and set to auto size, so each label is measured
  // for its own text rather than a fixed box.
  style.box = {};
  style.widthMode = style.heightMode = TextBoxSizeMode::autoSize;
  const HAlign h = parseHAlign(style.hAlign, stylePath + ".hAlign");
  const VAlign v = parseVAlign(style.vAlign, stylePath + ".vAlign");
  const RectF& d = in.dataRect;
  CommandGroup group;
  group.unclipped = !spec.clip;
  // A hidden style skips every row, but an empty group is still returned.
  for (std::uint32_t r = 0; r < n && style.visible; ++r) {
    // Missing numbers give empty labels, so this skips rows with no label as well as rows with a
    // missing coordinate.
    if (labels[r].empty() || std::isnan(x[r]) || std::isnan(y[r])) continue;
    // A log axis has no position for zero or negative values, so those rows are dropped rather
    // than mapped.
    if (((in.xDomain.kind == ScaleKind::log) && !(x[r] > 0.0)) || ((in.yDomain.kind == ScaleKind::log) && !(y[r] > 0.0))) continue;
    const float ax = mapToPixel(x[r], in.xDomain, d.x, d.width, in.xAxis.invert) + spec.dx;
    // The y axis passes the opposite of `invert` compared with x. With linear placement, an
    // uninverted domain [0,10] over a rect starting at y 0 with height 100 maps 10 to 0 and 0 to
    // 100.
    const float ay = mapToPixel(y[r], in.yDomain, d.y, d.height, !in.yAxis.invert) + spec.dy;
    style.text = labels[r];
    const TextBox box = measureTextBox(style, in.engine, stylePath);
    // The anchor is the aligned edge of the box. With `ax` at 100 and a box width of 40, left
    // alignment gives 100, center gives 80 and right gives 60. Vertical alignment works the same
    // way using the box height.
    const float left = h == HAlign::left ? ax : (h == HAlign::center ? ax - box.width * 0.5f : ax - box.width);
    const float top = v == VAlign::top ? ay : (v == VAlign::middle ? ay - box.height * 0.5f : ay - box.height);
    group.commands.emplace_back(makeTextElement(style, box, left, top, stylePath + ".color", stylePath + ".hAlign",
                                                stylePath + ".vAlign"));
  }
  ResolvedLayer result;
  // Stacking order and opacity come from the bound layer, not from the spec.
  result.zIndex = in.bound.zIndex;
  result.opacity = in.bound.opacity;
  result.series = std::move(group);
  return result;
}

LegendIcon textLegendIcon(const LayerSpec& layer, const std::string& layerPath) {
  LegendIcon icon;
  icon.kind = LegendIconKind::swatch;
  // The fill is parsed under the style colour's path, so a bad colour is reported there.
  icon.fill = parseColor(layer.text.style.color, layerPath + ".style.color");
  return icon;
}

}  // namespace Tarquell
