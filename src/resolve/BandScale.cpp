#include "resolve/BandScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "resolve/AxisLayout.h"
#include "resolve/FieldAccess.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/NumericColumn.h"
#include "resolve/TemplatePaths.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"
#include "template/MessageText.h"

namespace Tarquell {

namespace {

template <class F>
void forEachString(const DataView& view, std::string_view path, F&& f) {
  // readStringField copies; categories are few, so the copy is dropped row by row.
  const std::vector<std::string> texts = readStringField(view, path);
  for (std::size_t r = 0; r < texts.size(); ++r) f(r, std::string_view(texts[r]));
}

template <class F>
void forEachNumber(const DataView& view, std::string_view path, F&& f) {
  // NaN stands for a missing value here: read the raw values rather than the finite-only reader.
  const bool known = columns::visitNumeric(view, [&](auto span) {
    for (std::size_t r = 0; r < span.size(); ++r) f(r, static_cast<double>(span[r]));
  });
  if (!known) throw std::runtime_error("resolvePlotIR: unsupported numeric field type at " + inQuotes(path));
}

void add(BandDomain& d, std::string key, double number) {
  const auto [it, inserted] = d.indexOf.emplace(std::move(key), static_cast<std::uint32_t>(d.keys.size()));
  if (!inserted) return;
  d.keys.push_back(it->first);
  if (d.numeric) d.numbers.push_back(number);
}

void reindex(BandDomain& d) {
  d.indexOf.clear();
  d.indexOf.reserve(d.keys.size());
  for (std::size_t i = 0; i < d.keys.size(); ++i) d.indexOf.emplace(d.keys[i], static_cast<std::uint32_t>(i));
}

}  // namespace

std::string numberKey(double v) {
  if (v == 0.0) v = 0.0;  // -0 and 0 are one category
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc{} ? std::string(buf, end) : std::string("?");
}

BandDomain collectCategories(const std::vector<CategoryColumn>& columns, CategoryOrder order,
                             const std::vector<std::string>* listed, std::string_view axisPath) {
  BandDomain d;
  bool sawString = false, sawNumber = false;
  for (const CategoryColumn& c : columns) {
    if (c.view->kind == ColumnKind::number) sawNumber = true;
    else if (c.view->kind == ColumnKind::string) sawString = true;
    else throw std::runtime_error("resolvePlotIR: band axis field must hold strings or numbers at " + inQuotes(c.fieldPath));
  }
  if (sawString && sawNumber) {
    throw std::runtime_error("resolvePlotIR: band axis fields mix strings and numbers at " + inQuotes(axisPath));
  }
  d.numeric = sawNumber;
  if (listed) {
    for (const std::string& key : *listed) {
      if (!d.numeric) {
        add(d, key, 0.0);
        continue;
      }
      const std::optional<double> v = parseFiniteNumber(key);
      if (!v) {
        throw std::runtime_error("resolvePlotIR: category " + inQuotes(key) + " is not a number at " +
                                 inQuotes(std::string(axisPath) + ".categories"));
      }
      add(d, numberKey(*v), *v);
    }
    return d;
  }
  for (const CategoryColumn& c : columns) {
    if (d.numeric) {
      forEachNumber(*c.view, c.fieldPath, [&](std::size_t, double v) {
        if (std::isfinite(v)) add(d, numberKey(v), v);
      });
    } else {
      forEachString(*c.view, c.fieldPath, [&](std::size_t, std::string_view s) { add(d, std::string(s), 0.0); });
    }
  }
  if (order == CategoryOrder::appearance) return d;
  std::vector<std::size_t> idx(d.keys.size());
  std::iota(idx.begin(), idx.end(), 0);
  const auto less = [&](std::size_t a, std::size_t b) {
    return d.numeric ? d.numbers[a] < d.numbers[b] : d.keys[a] < d.keys[b];
  };
  if (order == CategoryOrder::ascending) std::stable_sort(idx.begin(), idx.end(), less);
  else std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return less(b, a); });
  BandDomain sorted;
  sorted.numeric = d.numeric;
  for (const std::size_t i : idx) {
    sorted.keys.push_back(std::move(d.keys[i]));
    if (d.numeric) sorted.numbers.push_back(d.numbers[i]);
  }
  reindex(sorted);
  return sorted;
}

std::vector<std::uint32_t> categoryOfRows(const DataView& view, const BandDomain& domain, std::string_view fieldPath,
                                          std::string_view axisPath) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(view.count), kNoCategory);
  const auto miss = [&](std::size_t row, const std::string& value) {
    throw std::runtime_error("resolvePlotIR: value " + inQuotes(value) + " at row " + std::to_string(row) +
                             " is not among the categories of " + inQuotes(axisPath) + " at " + inQuotes(fieldPath));
  };
  if (view.kind == ColumnKind::number && domain.numeric) {
    forEachNumber(view, fieldPath, [&](std::size_t r, double v) {
      if (!std::isfinite(v)) return;
      std::string key = numberKey(v);
      const auto it = domain.indexOf.find(key);
      if (it == domain.indexOf.end()) miss(r, key);
      out[r] = it->second;
    });
  } else if (view.kind == ColumnKind::string && !domain.numeric) {
    forEachString(view, fieldPath, [&](std::size_t r, std::string_view s) {
      const auto it = domain.indexOf.find(std::string(s));
      if (it == domain.indexOf.end()) miss(r, std::string(s));
      out[r] = it->second;
    });
  } else {
    throw std::runtime_error("resolvePlotIR: band axis fields mix strings and numbers at " + inQuotes(axisPath));
  }
  return out;
}

BandLayout bandLayout(std::size_t count, double paddingInner, double paddingOuter) {
  BandLayout b;
  if (count == 0) return b;
  const double inner = std::isfinite(paddingInner) ? std::clamp(paddingInner, 0.0, 1.0) : 0.0;
  const double outer = std::isfinite(paddingOuter) ? std::max(paddingOuter, 0.0) : 0.0;
  const double n = static_cast<double>(count);
  const double span = std::max(1.0, n - inner + 2.0 * outer);
  b.step = 1.0 / span;
  b.bandwidth = b.step * (1.0 - inner);
  // Centred: what the step leaves over is split before the first band and after the last.
  b.offset = (1.0 - b.step * (n - inner)) * 0.5;
  return b;
}

std::size_t labelStride(std::size_t count, double stepPixels, double gapPixels,
                        const std::function<double(std::size_t)>& extentPixels) {
  if (count <= 1) return 1;
  if (!(stepPixels > 0.0) || !std::isfinite(stepPixels)) return count;  // no room: the first label only
  // The first label gives the starting stride, so a million narrow bands never measure a
  // million labels; each further round at least doubles the stride, so all rounds together
  // measure at most twice the labels of the last one.
  const auto strideFor = [&](double need) { return std::ceil(need / stepPixels); };
  double first = strideFor(extentPixels(0) + gapPixels);
  if (!(first < static_cast<double>(count))) return count;
  std::size_t k = std::max<std::size_t>(1, static_cast<std::size_t>(first));
  for (;;) {
    double widest = 0.0;
    for (std::size_t i = 0; i < count; i += k) widest = std::max(widest, extentPixels(i));
    const double need = widest + gapPixels;
    if (need <= stepPixels * static_cast<double>(k)) return k;
    const double next = strideFor(need);
    if (!(next < static_cast<double>(count))) return count;
    k = std::max<std::size_t>(k * 2, static_cast<std::size_t>(next));
    if (k >= count) return count;
  }
}

CategoryOrder parseCategoryOrder(const std::string& text, const std::string& axisPath) {
  const std::string order = trimLower(text);
  if (order == "appearance") return CategoryOrder::appearance;
  if (order == "ascending") return CategoryOrder::ascending;
  if (order == "descending") return CategoryOrder::descending;
  failResolve("unsupported category order " + quotedForMessage(text) + " at '" + axisPath + ".categoryOrder'");
}

void checkBandSettings(const AxisSpec& axis, const std::string& axisPath) {
  // A band axis places categories, not numbers: ends would mean nothing on it.
  if (axis.min || axis.minText) failResolve("a band axis takes no min at '" + axisPath + ".min'");
  if (axis.max || axis.maxText) failResolve("a band axis takes no max at '" + axisPath + ".max'");
  if (!(axis.bandPaddingInner >= 0.0f && axis.bandPaddingInner <= 1.0f)) {
    failResolve("bandPaddingInner must be a number from 0 to 1 at '" + axisPath + ".bandPaddingInner'");
  }
  if (!(axis.bandPaddingOuter >= 0.0f && axis.bandPaddingOuter <= kMaxBandPaddingOuter)) {
    failResolve("bandPaddingOuter must be a number from 0 to " + std::to_string(static_cast<int>(kMaxBandPaddingOuter)) +
                " at '" + axisPath + ".bandPaddingOuter'");
  }
  parseCategoryOrder(axis.categoryOrder, axisPath);
}

AxisDomain bandDataDomain(const AxisSpec& axis, const std::vector<CategoryColumn>& columns, bool vertical,
                          const std::string& axisPath) {
  checkBandSettings(axis, axisPath);
  auto band = std::make_shared<BandAxis>();
  band->axisPath = axisPath;
  band->reversed = vertical;
  const CategoryOrder order = parseCategoryOrder(axis.categoryOrder, axisPath);
  band->domain = collectCategories(columns, order, axis.categories.empty() ? nullptr : &axis.categories, axisPath);
  band->layout = bandLayout(band->domain.keys.size(), axis.bandPaddingInner, axis.bandPaddingOuter);
  AxisDomain d;
  d.kind = ScaleKind::band;
  d.min = 0.0;
  d.max = 1.0;
  d.band = std::move(band);
  return d;
}

namespace {

std::string categoryLabel(const AxisSpec& axis, const BandDomain& domain, std::size_t i, std::string_view axisPath) {
  return domain.numeric ? formatTickLabel(domain.numbers[i], axis, axisPath) : domain.keys[i];
}

}  // namespace

AxisTicks bandTicks(const AxisSpec& axis, const AxisDomain& domain, float length, bool isX, const ITextEngine* engine,
                    std::string_view axisPath) {
  AxisTicks t;
  if (!domain.band) return t;
  const BandAxis& band = *domain.band;
  const std::size_t count = band.domain.keys.size();
  if (count == 0) return t;
  const double stepPixels = band.layout.step * static_cast<double>(length);
  // Labels keep at least this much room between them, so neighbours never touch.
  constexpr double kLabelGap = 4.0;
  std::size_t stride = 1;
  if (axis.tickLabel.visible) {
    TextStyle style = axis.tickLabel;
    style.box.x.reset();
    style.box.y.reset();
    const std::string path = std::string(axisPath) + ".tickLabel";
    stride = labelStride(count, stepPixels, kLabelGap, [&](std::size_t i) {
      style.text = categoryLabel(axis, band.domain, i, axisPath);
      const TextBox box = measureTextBox(style, engine, path);
      return static_cast<double>(isX ? box.width : box.height);
    });
  } else if (stepPixels > 0.0) {
    // Without labels the ticks alone are thinned to one per pixel.
    stride = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(1.0 / stepPixels)));
  }
  const std::size_t shown = (count - 1) / stride + 1;
  t.major.reserve(shown);
  t.values.reserve(shown);
  t.labels.reserve(shown);
  for (std::size_t k = 0; k < shown; ++k) {
    const double f = band.centre(k * stride);
    t.major.push_back(static_cast<float>(static_cast<double>(length) * (axis.invert ? 1.0 - f : f)));
    t.values.push_back(f);
    t.labels.push_back(categoryLabel(axis, band.domain, k * stride, axisPath));
  }
  // Offsets ascend along the axis, as for every other kind.
  if (t.major.size() > 1 && t.major.front() > t.major.back()) {
    std::reverse(t.major.begin(), t.major.end());
    std::reverse(t.values.begin(), t.values.end());
    std::reverse(t.labels.begin(), t.labels.end());
  }
  return t;
}

}  // namespace Tarquell
