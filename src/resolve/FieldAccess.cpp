#include "resolve/FieldAccess.h"

#include "resolve/TemplatePaths.h"
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "resolve/NumericColumn.h"
#include "scene/WorkerThreads.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace columns {

namespace {
std::string at(std::string_view path) { return " at '" + std::string(path) + "'"; }
}  // namespace

void throwExpectedNumeric(std::string_view path) {
  throw std::runtime_error("resolvePlotIR: expected numeric field" + at(path));
}
void throwUnsupportedNumericType(std::string_view path) {
  throw std::runtime_error("resolvePlotIR: unsupported numeric field type" + at(path));
}
void throwNullNumericBuffer(std::string_view path) {
  throw std::runtime_error("resolvePlotIR: null numeric data buffer" + at(path));
}
void throwNonFiniteNumeric(std::string_view path) {
  throw std::runtime_error("resolvePlotIR: non-finite numeric value" + at(path));
}

}  // namespace columns

namespace {

using columns::TypeList;


// ---- number texts -------------------------------------------------------------------------------

bool isDigitOf(char c, bool hex) {
  if (c >= '0' && c <= '9') return true;
  return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// For a text the parser found out of range: true when its order of magnitude is negative (the value
// underflows to zero), false when it overflows. Out-of-range texts are hundreds of orders away from
// 1, so a rough order is enough.
bool underflows(std::string_view s, bool hex) {
  std::size_t i = 0;
  long long intDigits = 0, leadingZeros = 0;
  bool nonZero = false;
  for (; i < s.size() && isDigitOf(s[i], hex); ++i) {
    if (nonZero || s[i] != '0') {
      nonZero = true;
      ++intDigits;
    }
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && isDigitOf(s[i], hex); ++i) {
      if (!nonZero) {
        if (s[i] == '0') ++leadingZeros;
        else nonZero = true;
      }
    }
  }
  long long order = intDigits > 0 ? intDigits : -leadingZeros;
  if (hex) order *= 4;
  long long exponent = 0;
  bool negativeExponent = false;
  if (i < s.size()) {
    ++i;  // 'e' or 'p'
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativeExponent = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      exponent = std::min(exponent * 10 + (s[i] - '0'), 1000000000000LL);
    }
  }
  return order + (negativeExponent ? -exponent : exponent) < 0;
}

// The digits and binary exponent of a hexadecimal floating constant after its "0x": the parser for
// the hexadecimal form is more lenient in the exponent (it takes "p+-4"), so the syntax is checked here.
bool isHexFloatBody(std::string_view s) {
  std::size_t i = 0, digits = 0;
  for (; i < s.size() && isDigitOf(s[i], true); ++i) ++digits;
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && isDigitOf(s[i], true); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i == s.size()) return true;
  if (s[i] != 'p' && s[i] != 'P') return false;
  ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::size_t exponentStart = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
  }
  return i > exponentStart && i == s.size();
}

// The C library's strtod over the whole text, independent of the process locale: an optional sign,
// then a decimal or a "0x" hexadecimal floating constant, or the infinity and NaN words. Returns the
// value only when the whole text is consumed and the value is finite.
std::optional<double> parseWholeFinite(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
  std::chars_format format = std::chars_format::general;
  bool hex = false;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    hex = true;
    format = std::chars_format::hex;
    s.remove_prefix(2);
    if (!isHexFloatBody(s)) return std::nullopt;
  }
  double value = 0.0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, value, format);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    if (!underflows(s, hex)) return std::nullopt;  // overflow gives an infinity: not finite
    value = 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// ---- numeric categories ---------------------------------------------------------------------------

std::optional<NumericBinCategory> parseNumericCategory(std::string_view text) {
  if (const auto v = parseFiniteNumber(text)) return NumericBinCategory{false, *v, *v};
  const std::string n = trimLower(text);
  // The scan starts at 1, so a leading minus is a sign, never a separator.
  for (std::size_t p = 1; p + 1 < n.size(); ++p) {
    if (n[p] != '-') continue;
    const auto left = parseWholeFinite(trimLower(std::string_view(n).substr(0, p)));
    if (!left) continue;
    const auto right = parseFiniteNumber(std::string_view(n).substr(p + 1));
    if (!right) continue;
    return NumericBinCategory{true, std::min(*left, *right), std::max(*left, *right)};
  }
  return std::nullopt;
}

bool matchesCategory(const NumericBinCategory& c, double v) {
  if (c.isRange) return c.low <= v && v <= c.high;
  return std::fabs(v - c.low) <= 1e-9 * std::max({std::fabs(c.low), std::fabs(v), 1.0});
}

// First matching category of a value among up to 64 categories. Every category is first tested
// against an interval that holds all the values it can match (the exact interval of a range; for a
// single value c, c -/+ 4e-9 * max(|c|, 1), twice the widest tolerance a match can have), without
// branches on the data; only the candidates are then tested exactly, lowest index first.
class SmallCategoryMatcher {
 public:
  explicit SmallCategoryMatcher(const std::vector<NumericBinCategory>& cats) : cats_(cats) {
    for (const NumericBinCategory& c : cats) {
      const double w = c.isRange ? 0.0 : 4e-9 * std::max(std::fabs(c.low), 1.0);
      lo_.push_back(c.low - w);
      hi_.push_back(c.high + w);
    }
  }

  std::size_t first(double v) const {
    const std::size_t k = lo_.size();
    std::uint64_t candidates = 0;
    for (std::size_t c = 0; c < k; ++c) {
      candidates |= (std::uint64_t{lo_[c] <= v} & std::uint64_t{v <= hi_[c]}) << c;
    }
    while (candidates != 0) {
      const std::size_t c = static_cast<std::size_t>(std::countr_zero(candidates));
      if (cats_[c].isRange || matchesCategory(cats_[c], v)) return c;
      candidates &= candidates - 1;
    }
    return k;
  }

 private:
  const std::vector<NumericBinCategory>& cats_;
  std::vector<double> lo_, hi_;
};

// First matching category of a value among any number of categories, in O(log k) per value.
// Ranges: their bounds cut the line into points and open gaps between them, and each point and
// gap stores the lowest range that covers it. Single values: sorted, one entry per value with
// its lowest index; the values that match v (|v - c| within the relative tolerance) lie next to
// each other around v, so the search walks out from v's place until a value no longer matches.
class LargeCategoryMatcher {
 public:
  explicit LargeCategoryMatcher(const std::vector<NumericBinCategory>& cats) : count_(cats.size()) {
    std::vector<std::uint32_t> ranges;
    for (std::size_t c = 0; c < cats.size(); ++c) {
      const auto index = static_cast<std::uint32_t>(c);
      if (cats[c].isRange) {
        ranges.push_back(index);
        points_.push_back(cats[c].low);
        points_.push_back(cats[c].high);
      } else {
        singles_.emplace_back(cats[c].low, index);
      }
    }
    std::sort(singles_.begin(), singles_.end());  // equal values: lowest index first
    singles_.erase(std::unique(singles_.begin(), singles_.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   singles_.end());
    std::sort(points_.begin(), points_.end());
    points_.erase(std::unique(points_.begin(), points_.end()), points_.end());
    std::sort(ranges.begin(), ranges.end(),
              [&](std::uint32_t a, std::uint32_t b) { return cats[a].low < cats[b].low; });

    // Sweep from left to right; the heap holds the ranges begun so far, lowest index on top, and
    // drops a range that ended before the current place when it reaches the top.
    std::vector<std::uint32_t> heap;
    const auto lower = [](std::uint32_t a, std::uint32_t b) { return a > b; };
    const auto top = [&](double place, bool endsAfter) -> std::uint32_t {
      while (!heap.empty() &&
             (endsAfter ? cats[heap.front()].high <= place : cats[heap.front()].high < place)) {
        std::pop_heap(heap.begin(), heap.end(), lower);
        heap.pop_back();
      }
      return heap.empty() ? kNone : heap.front();
    };
    atPoint_.resize(points_.size());
    inGapAfter_.resize(points_.size());
    std::size_t next = 0;
    for (std::size_t j = 0; j < points_.size(); ++j) {
      for (; next < ranges.size() && cats[ranges[next]].low <= points_[j]; ++next) {
        heap.push_back(ranges[next]);
        std::push_heap(heap.begin(), heap.end(), lower);
      }
      atPoint_[j] = top(points_[j], false);
      inGapAfter_[j] = top(points_[j], true);
    }
  }

  std::size_t first(double v) const {
    if (std::isnan(v)) return count_;
    std::uint32_t best = kNone;
    const auto it = std::upper_bound(points_.begin(), points_.end(), v);
    if (it != points_.begin()) {
      const std::size_t j = static_cast<std::size_t>(it - points_.begin()) - 1;
      best = points_[j] == v ? atPoint_[j] : inGapAfter_[j];
    }
    const auto place = std::lower_bound(singles_.begin(), singles_.end(), std::pair{v, std::uint32_t{0}});
    for (auto s = place; s != singles_.end() && matches(s->first, v); ++s) best = std::min(best, s->second);
    for (auto s = place; s != singles_.begin() && matches(std::prev(s)->first, v); --s)
      best = std::min(best, std::prev(s)->second);
    return best == kNone ? count_ : best;
  }

 private:
  static bool matches(double single, double v) { return matchesCategory(NumericBinCategory{false, single, single}, v); }
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  std::size_t count_;
  std::vector<std::pair<double, std::uint32_t>> singles_;
  std::vector<double> points_;
  std::vector<std::uint32_t> atPoint_, inGapAfter_;
};

std::vector<std::uint32_t> matchNumeric(const DataView& view, const std::vector<std::string>& categories,
                                        std::string_view path) {
  // The column is read (and its errors raised) before the categories are parsed, so a category error
  // is held back until the whole column has been read.
  std::vector<NumericBinCategory> parsed;
  parsed.reserve(categories.size());
  std::optional<std::size_t> badCategory;
  for (std::size_t k = 0; k < categories.size(); ++k) {
    const auto c = parseNumericCategory(categories[k]);
    if (!c) {
      badCategory = k;
      break;
    }
    parsed.push_back(*c);
  }

  std::vector<std::uint32_t> out;
  std::optional<std::size_t> unmatchedRow;
  if (badCategory) {
    columns::readNumeric(view, path, [](std::size_t, double) {});
  } else {
    out.resize(static_cast<std::size_t>(view.count));
    const std::size_t k = parsed.size();
    if (k <= 64) {
      const SmallCategoryMatcher matcher(parsed);
      columns::readNumeric(view, path, [&](std::size_t row, double v) {
        const std::size_t c = matcher.first(v);
        if (c == k) {
          if (!unmatchedRow) unmatchedRow = row;
        } else {
          out[row] = static_cast<std::uint32_t>(c);
        }
      });
    } else {
      const LargeCategoryMatcher matcher(parsed);
      columns::readNumeric(view, path, [&](std::size_t row, double v) {
        if (unmatchedRow) return;
        const std::size_t c = matcher.first(v);
        if (c == k) unmatchedRow = row;
        else out[row] = static_cast<std::uint32_t>(c);
      });
    }
  }
  if (badCategory) {
    throw std::runtime_error("resolvePlotIR: invalid numeric bin category " + inQuotes(categories[*badCategory]) +
                             " at '" + std::string(path) + ".categories[" + std::to_string(*badCategory) + "]'");
  }
  if (unmatchedRow) {
    throw std::runtime_error("resolvePlotIR: value at row " + std::to_string(*unmatchedRow) +
                             " does not match any numeric bin category at " + inQuotes(path));
  }
  return out;
}

// ---- string columns -------------------------------------------------------------------------------

using StringElementTypes = TypeList<std::string, std::string_view, const char*, char*>;

[[noreturn]] void throwNullCString(std::string_view path) {
  throw std::runtime_error("resolvePlotIR: null C-string encountered at " + inQuotes(path));
}

// Calls f(row, std::string_view) for every row in order; raises the readStringField messages.
template <class F>
void readStrings(const DataView& view, std::string_view path, F&& f) {
  auto loop = [&](auto span) {
    using T = std::remove_cv_t<typename decltype(span)::element_type>;
    const std::size_t n = span.size();
    if (n != 0 && span.data() == nullptr) {
      throw std::runtime_error("resolvePlotIR: null string data buffer at " + inQuotes(path));
    }
    for (std::size_t i = 0; i < n; ++i) {
      if constexpr (std::is_pointer_v<T>) {
        if (span[i] == nullptr) throwNullCString(path);
        f(i, std::string_view(span[i]));
      } else {
        f(i, std::string_view(span[i]));
      }
    }
  };
  if (!columns::visitAs(view, loop, StringElementTypes{})) {
    throw std::runtime_error("resolvePlotIR: unsupported string field type at " + inQuotes(path));
  }
}

std::vector<std::uint32_t> matchStrings(const DataView& view, const std::vector<std::string>& categories,
                                        std::string_view path) {
  // Each text maps to the first category that holds it.
  std::unordered_map<std::string_view, std::uint32_t> firstIndex;
  firstIndex.reserve(categories.size());
  for (std::size_t c = 0; c < categories.size(); ++c) firstIndex.emplace(categories[c], static_cast<std::uint32_t>(c));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(view.count));
  std::optional<std::size_t> unmatchedRow;
  std::string unmatchedValue;
  // A null string later in the column is still reported before an unmatched row.
  readStrings(view, path, [&](std::size_t row, std::string_view s) {
    if (unmatchedRow) return;
    const auto found = firstIndex.find(s);
    if (found == firstIndex.end()) {
      unmatchedRow = row;
      unmatchedValue = s;
    } else {
      out[row] = found->second;
    }
  });
  if (unmatchedRow) {
    throw std::runtime_error("resolvePlotIR: value " + inQuotes(unmatchedValue) + " at row " +
                             std::to_string(*unmatchedRow) + " does not match any string bin category at " +
                             inQuotes(path));
  }
  return out;
}

// ---- boolean columns ------------------------------------------------------------------------------

// The column's bytes: any non-zero byte is true. Read as bytes because a bool object holding another
// value than 0 or 1 must not be read as bool.
std::span<const unsigned char> booleanBytes(const DataView& view, std::string_view path) {
  if (view.kind != ColumnKind::boolean) {
    throw std::runtime_error("resolvePlotIR: expected boolean field at " + inQuotes(path));
  }
  if (!view.holds<bool>()) {
    throw std::runtime_error("resolvePlotIR: unsupported boolean field type at " + inQuotes(path));
  }
  const std::span<const bool> span = view.elementsAs<bool>();
  if (!span.empty() && span.data() == nullptr) {
    throw std::runtime_error("resolvePlotIR: null boolean data buffer at " + inQuotes(path));
  }
  return {reinterpret_cast<const unsigned char*>(span.data()), span.size()};
}

std::vector<std::uint32_t> matchBooleans(const DataView& view, const std::vector<std::string>& categories,
                                         std::string_view path) {
  const std::span<const unsigned char> bytes = booleanBytes(view, path);
  // First category index for false and for true; none when no category has that value.
  constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
  std::uint32_t index[2] = {none, none};
  for (std::size_t k = 0; k < categories.size(); ++k) {
    const std::string n = trimLower(categories[k]);
    int value;
    if (n == "true" || n == "1") value = 1;
    else if (n == "false" || n == "0") value = 0;
    else {
      throw std::runtime_error("resolvePlotIR: invalid boolean bin category " + inQuotes(categories[k]) + " at '" +
                               std::string(path) + ".categories[" + std::to_string(k) + "]'");
    }
    if (index[value] == none) index[value] = static_cast<std::uint32_t>(k);
  }
  std::vector<std::uint32_t> out(bytes.size());
  for (std::size_t r = 0; r < bytes.size(); ++r) {
    const std::uint32_t k = index[bytes[r] != 0 ? 1 : 0];
    if (k == none) {
      throw std::runtime_error("resolvePlotIR: boolean value at row " + std::to_string(r) +
                               " does not match any boolean bin category at " + inQuotes(path));
    }
    out[r] = k;
  }
  return out;
}

// Extremes of rows [begin, end) of a column of doubles, the first of equal ones kept.
struct ChunkRange {
  double lo = 0.0, hi = 0.0;
  bool finite = true, empty = true;
};

ChunkRange rangeOf(const double* p, std::size_t begin, std::size_t end) {
  ChunkRange r;
  if (begin == end) return r;
  r.empty = false;
  double lo = p[begin], hi = p[begin];
  bool finite = true;
  for (std::size_t i = begin; i < end; ++i) {
    const double v = p[i];
    finite &= std::fabs(v) <= std::numeric_limits<double>::max();
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  r.lo = lo;
  r.hi = hi;
  r.finite = finite;
  return r;
}

}  // namespace

std::vector<double> readNumericField(const DataView& view, std::string_view path) {
  std::vector<double> out;
  columns::readNumeric(view, path, [&](std::size_t row, double v) {
    if (row == 0) out.reserve(static_cast<std::size_t>(view.count));
    out.push_back(v);
  });
  return out;
}

std::optional<std::pair<double, double>> numericFieldRange(const DataView& view, std::string_view label) {
  if (!readsAsNumbers(view.kind)) {
    throw std::runtime_error("resolvePlotIR: expected numeric data for " + inQuotes(label) +
                             ", got non-numeric type");
  }
  if (view.count == 0) return std::nullopt;
  if (view.data == nullptr) {
    throw std::runtime_error("resolvePlotIR: null numeric data buffer at " + inQuotes(label));
  }
  double lo = 0.0, hi = 0.0;
  const std::size_t rows = static_cast<std::size_t>(view.count);
  if (view.holds<double>() && threadsFor(rows) > 1) {
    // A large column is read in chunks on several threads. Each chunk keeps its first of equal
    // extremes and the chunks are merged in row order, so -0.0 and 0.0 come out as one pass gives them.
    const double* p = static_cast<const double*>(view.data);
    const unsigned threads = threadsFor(rows);
    const std::size_t chunks = std::size_t{threads} * 4;
    std::vector<ChunkRange> ranges(chunks);
    runTasks(chunks, threads, [&](std::size_t c) {
      const auto [begin, end] = chunkRange(rows, chunks, c);
      ranges[c] = rangeOf(p, begin, end);
    });
    bool first = true;
    for (const ChunkRange& r : ranges) {
      if (!r.finite) throw std::runtime_error("resolvePlotIR: non-finite numeric value at " + inQuotes(label));
      if (r.empty) continue;
      if (first || r.lo < lo) lo = r.lo;
      if (first || r.hi > hi) hi = r.hi;
      first = false;
    }
    return std::make_pair(lo, hi);
  }
  const bool known = columns::visitNumeric(view, [&](auto span) {
    using T = std::remove_cv_t<typename decltype(span)::element_type>;
    const T* p = span.data();
    const std::size_t n = span.size();
    lo = hi = static_cast<double>(p[0]);
    for (std::size_t i = 0; i < n; ++i) {
      const double v = static_cast<double>(p[i]);
      if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(v)) {
          throw std::runtime_error("resolvePlotIR: non-finite numeric value at " + inQuotes(label));
        }
      }
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
  });
  if (!known) throw std::runtime_error("resolvePlotIR: unsupported numeric element type at " + inQuotes(label));
  return std::make_pair(lo, hi);
}

std::vector<bool> readBooleanField(const DataView& view, std::string_view path) {
  const std::span<const unsigned char> bytes = booleanBytes(view, path);
  std::vector<bool> out(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i] != 0;
  return out;
}

void forEachString(const DataView& view, std::string_view path,
                   const std::function<void(std::size_t, std::string_view)>& f) {
  readStrings(view, path, f);
}

std::vector<std::string> readStringField(const DataView& view, std::string_view path) {
  std::vector<std::string> out;
  readStrings(view, path, [&](std::size_t row, std::string_view s) {
    if (row == 0) out.reserve(static_cast<std::size_t>(view.count));
    out.emplace_back(s);
  });
  return out;
}

std::optional<double> parseFiniteNumber(std::string_view text) {
  const std::string n = trimLower(text);
  if (n.empty()) return std::nullopt;
  return parseWholeFinite(n);
}

std::vector<std::uint32_t> matchBinCategories(const DataView& view, const std::vector<std::string>& categories,
                                              std::string_view mappingPath) {
  if (categories.empty()) {
    throw std::runtime_error("resolvePlotIR: bin mapping categories cannot be empty at " + inQuotes(mappingPath));
  }
  switch (view.kind) {
    case ColumnKind::number:
      return matchNumeric(view, categories, mappingPath);
    case ColumnKind::string:
      return matchStrings(view, categories, mappingPath);
    case ColumnKind::boolean:
      return matchBooleans(view, categories, mappingPath);
    default:
      throw std::runtime_error("resolvePlotIR: unsupported data category for bin mapping at " +
                               inQuotes(mappingPath));
  }
}

}  // namespace Tarquell
