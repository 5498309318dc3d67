/*
 * Builds the categories of a band axis and maps rows onto them. collectCategories checks that the
 * columns hold only strings or only numbers. It takes a listed set verbatim, or gathers distinct
 * values in order of first appearance and sorts and reindexes them when asked. Numbers are matched
 * through numberKey, so a row and a category agree when they are the same double. categoryOfRows
 * needs that finished domain, bandLayout turns a count into fractions of [0, 1], and labelStride
 * picks how many bands lie between shown labels.
 */
#include "resolve/BandScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "resolve/FieldAccess.h"
#include "resolve/NumericColumn.h"
#include "resolve/TemplatePaths.h"

namespace Tarquell {

namespace {

template <class F>
void forEachString(const DataView& view, std::string_view path, F&& f) {
  // readStringField copies; categories are few, so the copy is dropped row by row.
  const std::vector<std::string> texts = readStringField(view, path);
  // The view handed to f points into the local copy and is valid only during the call.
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
  // A repeated key keeps its first index, which always equals its position in keys.
  const auto [it, inserted] = d.indexOf.emplace(std::move(key), static_cast<std::uint32_t>(d.keys.size()));
  if (!inserted) return;
  d.keys.push_back(it->first);
  // numbers stays parallel to keys only in a numeric domain; text domains leave it empty.
  if (d.numeric) d.numbers.push_back(number);
}

void reindex(BandDomain& d) {
  d.indexOf.clear();
  d.indexOf.reserve(d.keys.size());
  for (std::size_t i = 0; i < d.keys.size(); ++i) d.indexOf.emplace(d.keys[i], static_cast<std::uint32_t>(i));
}

}  // namespace

std::string numberKey(double v) {
  // -0.0 compares equal to 0.0, so the assignment turns it into +0 and both give the key "0".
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
      // Listed numbers are re-keyed by value, so "1.0" and "1" become one category "1", and add
      // drops the second.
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
        if (!std::isnan(v)) add(d, numberKey(v), v);
      });
    } else {
      forEachString(*c.view, c.fieldPath, [&](std::size_t, std::string_view s) {
        if (!d.indexOf.contains(std::string(s))) add(d, std::string(s), 0.0);
      });
    }
  }
  if (order == CategoryOrder::appearance) return d;
  std::vector<std::size_t> idx(d.keys.size());
  std::iota(idx.begin(), idx.end(), 0);
  // Numbers compare by value, so 9 precedes 10, where text order would put "10" first.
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
  // Sorting moved the keys, so indexOf is rebuilt to match their new positions.
  reindex(sorted);
  return sorted;
}

std::vector<std::uint32_t> categoryOfRows(const DataView& view, const BandDomain& domain, std::string_view fieldPath,
                                          std::string_view axisPath) {
  // Rows start as kNoCategory. Only NaN numbers keep it, since every other row is either assigned
  // or throws.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(view.count), kNoCategory);
  const auto miss = [&](std::size_t row, const std::string& value) {
    throw std::runtime_error("resolvePlotIR: value " + inQuotes(value) + " at row " + std::to_string(row) +
                             " is not among the categories of " + inQuotes(axisPath) + " at " + inQuotes(fieldPath));
  };
  if (view.kind == ColumnKind::number && domain.numeric) {
    forEachNumber(view, fieldPath, [&](std::size_t r, double v) {
      if (std::isnan(v)) return;
      std::string key = numberKey(v);
      const auto it = domain.indexOf.find(key);
      // miss always throws, so the lookup below never reads end().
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
  // The span counts the steps that cover [0, 1]. With 3 bands, inner 0.2 and outer 0.1, span is
  // 3.0, step 1/3, bandwidth about 0.267 and offset about 0.033, one outer padding. With 1 band
  // and inner 0.5 the span is raised to 1, giving bandwidth 0.5 centred at offset 0.25.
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
  // If the first label alone needs count steps or more, or its need is NaN, only the first label
  // is shown.
  if (!(first < static_cast<double>(count))) return count;
  std::size_t k = std::max<std::size_t>(1, static_cast<std::size_t>(first));
  for (;;) {
    double widest = 0.0;
    for (std::size_t i = 0; i < count; i += k) widest = std::max(widest, extentPixels(i));
    const double need = widest + gapPixels;
    // Done once the widest shown label plus the gap fits in k steps. Example: step 10, gap 4 and a
    // first label 12 wide give k = 2. If the widest of every second label is 25, the need of 29
    // exceeds 20, so k becomes max(4, 3) = 4, and 29 fits in 40.
    if (need <= stepPixels * static_cast<double>(k)) return k;
    const double next = strideFor(need);
    if (!(next < static_cast<double>(count))) return count;
    k = std::max<std::size_t>(k * 2, static_cast<std::size_t>(next));
    if (k >= count) return count;
  }
}

}  // namespace Tarquell
