/*
 * Helpers shared by line-like layers: parsing the interpolate text, reading numeric fields with
 * non-finite values as NaN gaps, and finding finite ranges. Others expand runs into step shapes
 * and check stroke widths, dash patterns and the number of dashes a pattern would make.
 * swatchLegendIcon builds a filled legend icon from fill and stroke keys.
 */
#include "resolve/LineShape.h"

#include <algorithm>
#include <cmath>

#include "resolve/NumericColumn.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

StepMode parseStepMode(const std::string& text, const std::string& path) {
  const std::string t = trimLower(text);
  if (t == "linear" || t.empty()) return StepMode::linear;
  if (t == "step-after") return StepMode::after;
  if (t == "step-before") return StepMode::before;
  if (t == "step-mid") return StepMode::mid;
  failResolve("unsupported interpolate '" + text + "' at '" + path + "'");
}

// Converts any numeric element type to double and turns infinities as well as NaN into NaN, so
// readers need only one test for a gap.
std::vector<double> readWithGaps(const DataView& column, std::uint32_t rows, const std::string& path) {
  if (!readsAsNumbers(column.kind)) failResolve("field must be numeric at '" + path + "'");
  if (column.count != rows) failResolve("field size mismatch at '" + path + "'");
  std::vector<double> out(rows);
  const bool known = columns::visitNumeric(column, [&](auto span) {
    if (span.size() != 0 && span.data() == nullptr) columns::throwNullNumericBuffer(path);
    for (std::size_t i = 0; i < span.size(); ++i) {
      const double v = static_cast<double>(span[i]);
      out[i] = std::isfinite(v) ? v : NAN;
    }
  });
  if (!known) columns::throwUnsupportedNumericType(path);
  return out;
}

// A double column of the expected size is viewed in place, without a copy, and its infinities stay
// as they are, so readers still test with isfinite. Any other column is copied through
// readWithGaps, and the view points at that copy.
GappedValues viewWithGaps(const DataView& column, std::uint32_t rows, const std::string& path) {
  if (column.holds<double>() && readsAsNumbers(column.kind) && column.count == rows &&
      (rows == 0 || column.data != nullptr)) {
    return {{}, column.elementsAs<double>()};
  }
  GappedValues out{readWithGaps(column, rows, path), {}};
  out.values = out.owned;
  return out;
}

// Zero rows, or rows with no finite value, leave lo above hi and give nullopt.
std::optional<std::pair<double, double>> finiteRangeOf(const DataView& column, std::uint32_t rows,
                                                       const std::string& path) {
  if (!readsAsNumbers(column.kind)) failResolve("field must be numeric at '" + path + "'");
  if (column.count != rows) failResolve("field size mismatch at '" + path + "'");
  double lo = INFINITY, hi = -INFINITY;
  const bool known = columns::visitNumeric(column, [&](auto span) {
    if (span.size() != 0 && span.data() == nullptr) columns::throwNullNumericBuffer(path);
    for (std::size_t i = 0; i < span.size(); ++i) {
      const double v = static_cast<double>(span[i]);
      if (!std::isfinite(v)) continue;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
  });
  if (!known) columns::throwUnsupportedNumericType(path);
  if (!(lo <= hi)) return std::nullopt;
  return std::pair{lo, hi};
}

// Expects gaps as NaN, which no comparison lets through; an empty span gives nullopt.
std::optional<std::pair<double, double>> finiteRange(std::span<const double> values) {
  double lo = INFINITY, hi = -INFINITY;
  for (const double v : values) {
    if (v < lo) lo = v;  // NaN compares false
    if (v > hi) hi = v;
  }
  if (!(lo <= hi)) return std::nullopt;
  return std::pair{lo, hi};
}

// Emits the first point, then for each later point the corners its mode needs and the point
// itself. From (0,0) to (10,5), step-after adds (10,0), step-before adds (0,5), and step-mid adds
// (5,0) and (5,5).
void appendStepped(std::span<const PointF> run, StepMode mode, std::vector<PointF>& out) {
  if (run.empty()) return;
  out.push_back(run[0]);
  for (std::size_t i = 1; i < run.size(); ++i) {
    const PointF a = run[i - 1], b = run[i];
    switch (mode) {
      case StepMode::linear: break;
      case StepMode::after: out.push_back({b.x, a.y}); break;
      case StepMode::before: out.push_back({a.x, b.y}); break;
      case StepMode::mid: {
        const float m = 0.5f * (a.x + b.x);
        out.push_back({m, a.y});
        out.push_back({m, b.y});
        break;
      }
    }
    out.push_back(b);
  }
}

float checkedStrokeWidth(float width, const std::string& path, const char* what) {
  // NaN and infinity fail through isfinite, as do widths outside 0 to kMaxStrokeWidth.
  if (!std::isfinite(width) || width < 0.0f || width > kMaxStrokeWidth) {
    failResolve(std::string(what) + " must be a number from 0 to " + std::to_string(static_cast<int>(kMaxStrokeWidth)) +
                " at '" + path + "'");
  }
  return width;
}

// A pattern of odd length is repeated once, so that on and off entries alternate evenly: [4, 2, 1]
// becomes [4, 2, 1, 4, 2, 1]. Rejecting an all-zero pattern keeps the period that checkDashCount
// divides by above zero.
std::vector<float> checkedDash(const std::vector<float>& dash, const std::string& path) {
  if (dash.empty()) return {};
  if (dash.size() > kMaxDashEntries) {
    failResolve("dash pattern has more than " + std::to_string(kMaxDashEntries) + " entries at '" + path + "'");
  }
  double sum = 0.0;
  for (std::size_t k = 0; k < dash.size(); ++k) {
    if (!std::isfinite(dash[k]) || dash[k] < 0.0f) {
      failResolve("dash lengths must be finite and >= 0 at '" + path + "[" + std::to_string(k) + "]'");
    }
    sum += dash[k];
  }
  if (!(sum > 0.0)) failResolve("dash lengths must not all be 0 at '" + path + "'");
  std::vector<float> out(dash);
  if (out.size() % 2 == 1) out.insert(out.end(), dash.begin(), dash.end());
  return out;
}

double polylineLength(std::span<const PointF> points) {
  double total = 0.0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    total += std::hypot(static_cast<double>(points[i].x) - points[i - 1].x,
                        static_cast<double>(points[i].y) - points[i - 1].y);
  }
  return total;
}

// A length of 1000 with [4, 2, 1, 4, 2, 1] has period 14 and three on entries, so the estimate is
// (1000 / 14 + 1) × 3 ≈ 217. The negated test also fails a NaN estimate.
void checkDashCount(const std::vector<float>& dash, double totalLength, const std::string& path) {
  if (dash.empty()) return;
  double period = 0.0;
  for (const float d : dash) period += d;
  // Every period makes at most one dash per "on" entry.
  const double dashes = (totalLength / period + 1.0) * static_cast<double>(dash.size() / 2);
  if (!(dashes <= static_cast<double>(kMaxDashes))) {
    failResolve("dash pattern makes more than " + std::to_string(kMaxDashes) + " dashes at '" + path + "'");
  }
}

LegendIcon swatchLegendIcon(const std::string& fillColor, float fillOpacity, const std::string& strokeColor,
                            float strokeWidth, const std::string& layerPath) {
  LegendIcon icon;
  icon.kind = LegendIconKind::swatch;
  icon.fill = parseColor(fillColor, layerPath + ".style.fillColor");
  // Opacity is clamped to 0 to 1 and scales the parsed alpha, so alpha 200 at opacity 0.5 gives
  // 100.
  icon.fill.a = static_cast<std::uint8_t>(std::lround(icon.fill.a * std::clamp(fillOpacity, 0.0f, 1.0f)));
  icon.stroke = parseColor(strokeColor, layerPath + ".style.strokeColor");
  icon.strokeWidth = checkedStrokeWidth(strokeWidth, layerPath + ".style.strokeWidth");
  return icon;
}

}  // namespace Tarquell
