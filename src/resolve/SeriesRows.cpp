/*
 * Splits a column's rows into series by distinct value and picks one colour per series.
 * `groupSeries` reads the column by kind (text, boolean, otherwise numeric) and numbers each new
 * value in order of first appearance. For each series it records the first row and a text name.
 * `seriesColors` then reads those names and first rows to choose a gradient, a category palette or
 * a fixed cycle. Series counts and text bytes are capped, and going over a cap throws through
 * `failResolve`.
 */
#include "resolve/SeriesRows.h"

#include <charconv>
#include <cmath>
#include <unordered_map>

#include "resolve/FieldAccess.h"
#include "resolve/NumericColumn.h"
#include "resolve/Primitives.h"
#include "resolve/ResolveError.h"
#include "resolve/ScatterLayer.h"
#include "spec/Limits.h"
#include "spec/TextNormalize.h"

namespace Tarquell {

namespace {

// A cycle of ten colours that stay apart for the usual colour-vision deficiencies.
constexpr Rgba kSeriesCycle[] = {
    {0x1f, 0x77, 0xb4, 255}, {0xff, 0x7f, 0x0e, 255}, {0x2c, 0xa0, 0x2c, 255}, {0xd6, 0x27, 0x28, 255},
    {0x94, 0x67, 0xbd, 255}, {0x8c, 0x56, 0x4b, 255}, {0xe3, 0x77, 0xc2, 255}, {0x7f, 0x7f, 0x7f, 255},
    {0xbc, 0xbd, 0x22, 255}, {0x17, 0xbe, 0xcf, 255},
};

// Together with `std::equal_to<>` this makes the map transparent, so `find` can take a
// `string_view` and no `std::string` is built for a row whose text is already known.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// `std::to_chars` with no format writes the shortest text that reads back as the same double, so
// `seriesColors` can recover the exact value with `stod`.
std::string numberName(double v) {
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// Ids are dense, from 0 to count-1, in order of first appearance. The candidate id is the current
// count, and it is only kept when the key is new. For example, the values 5, 3, 5 give
// `seriesOfRow` 0, 1, 0, `firstRow` 0, 1 and `names` "5", "3".
template <class Key>
void assign(SeriesRows& out, std::unordered_map<Key, std::uint32_t>& index, const Key& key, std::uint32_t row,
            const std::string& fieldPath, std::string name) {
  const auto [it, added] = index.try_emplace(key, out.count);
  if (added) {
    if (out.count >= kMaxSeries) {
      failResolve("more than " + std::to_string(kMaxSeries) + " series at '" + fieldPath + "'");
    }
    ++out.count;
    out.firstRow.push_back(row);
    out.names.push_back(std::move(name));
  }
  out.seriesOfRow[row] = it->second;
}

}  // namespace

SeriesRows groupSeries(const DataView& column, std::uint32_t rows, const std::string& fieldPath) {
  SeriesRows out;
  out.count = 0;
  // Every row starts in series 0, so each row later holds a valid id.
  out.seriesOfRow.assign(rows, 0);
  if (column.count != rows) failResolve("series field size mismatch at '" + fieldPath + "'");
  switch (column.kind) {
    case ColumnKind::string: {
      // Every row's text is hashed: their total is bounded first, which costs one pass over
      // their lengths. Only the distinct texts are copied.
      std::uint64_t total = 0;
      forEachString(column, fieldPath, [&](std::size_t, std::string_view text) { total += text.size(); });
      if (total > kMaxSeriesFieldBytes) {
        failResolve("series field holds more than " + std::to_string(kMaxSeriesFieldBytes) + " bytes at '" +
                    fieldPath + "'");
      }
      std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> index;
      std::uint64_t bytes = 0;
      forEachString(column, fieldPath, [&](std::size_t r, std::string_view text) {
        auto found = index.find(text);
        if (found == index.end()) {
          bytes += text.size();
          // Unlike the total above, this counts only distinct texts, because only those are copied
          // into names and keys.
          if (bytes > kMaxLayerTextBytes) {
            failResolve("series names hold more than " + std::to_string(kMaxLayerTextBytes) + " bytes at '" +
                        fieldPath + "'");
          }
          // The limit is checked before emplacing, so the id handed out is always below
          // `kMaxSeries`.
          if (out.count >= kMaxSeries) {
            failResolve("more than " + std::to_string(kMaxSeries) + " series at '" + fieldPath + "'");
          }
          found = index.emplace(std::string(text), out.count++).first;
          out.firstRow.push_back(static_cast<std::uint32_t>(r));
          out.names.emplace_back(text);
        }
        out.seriesOfRow[r] = found->second;
      });
      break;
    }
    case ColumnKind::boolean: {
      const std::vector<bool> values = readBooleanField(column, fieldPath);
      std::unordered_map<bool, std::uint32_t> index;
      for (std::uint32_t r = 0; r < rows; ++r) {
        const bool v = values[r];
        assign<bool>(out, index, v, r, fieldPath, v ? "true" : "false");
      }
      break;
    }
    default: {
      std::unordered_map<double, std::uint32_t> index;
      columns::readNumeric(column, fieldPath, [&](std::size_t r, double v) {
        // -0 and 0 are one series.
        const double key = v == 0.0 ? 0.0 : v;
        // The key, not `v`, is named, so -0 and 0 share the name "0".
        assign<double>(out, index, key, static_cast<std::uint32_t>(r), fieldPath, numberName(key));
      });
      break;
    }
  }
  // With no rows nothing is added, but callers still get one series. Its `firstRow` and `names`
  // stay empty.
  if (out.count == 0) out.count = 1;
  return out;
}

std::vector<Rgba> seriesColors(const SeriesRows& series, const DataView& column, const ColorMapping& mapping,
                               const std::string& mappingPath, const std::string& fieldPath) {
  // Colours are indexed by series id, so there is one entry per series, including the lone series
  // of an empty column.
  std::vector<Rgba> colors(series.count);
  const std::string type = trimLower(mapping.type);
  if (type == "contiguous") {
    if (column.kind != ColumnKind::number) {
      failResolve("contiguous color mapping requires numeric data at '" + fieldPath + "'");
    }
    const Rgba lo = parseColor(mapping.minValue, mappingPath + ".minValue");
    const Rgba hi = parseColor(mapping.maxValue, mappingPath + ".maxValue");
    std::vector<double> values(series.count, 0.0);
    // Names written by `numberName` parse back to the exact key. The loop runs over `firstRow`, so
    // with no rows the single value stays 0.
    for (std::uint32_t s = 0; s < series.firstRow.size(); ++s) values[s] = std::stod(series.names[s]);
    double min = values.empty() ? 0.0 : values[0], max = min;
    for (const double v : values) min = std::min(min, v), max = std::max(max, v);
    for (std::uint32_t s = 0; s < series.count; ++s) {
      // The gradient spans the smallest to largest series value. For example, values 2, 4 and 10
      // get t = 0, 0.25 and 1. When all values are equal, every series gets `lo`.
      colors[s] = interpolateColor(lo, hi, max > min ? (values[s] - min) / (max - min) : 0.0);
    }
    return colors;
  }
  // The type is trimmed and lowercased first. An empty type is treated as "bins".
  if (type != "bins" && !type.empty()) {
    failResolve("unsupported series color mapping type '" + mapping.type + "' at '" + mappingPath + ".type'");
  }
  if (mapping.categories.empty()) {
    // The cycle repeats, so series 10 gets the same colour as series 0.
    for (std::uint32_t s = 0; s < series.count; ++s) colors[s] = kSeriesCycle[s % std::size(kSeriesCycle)];
    return colors;
  }
  // Values past the number of categories are ignored. Only the first `categories.size()` are
  // parsed.
  if (mapping.values.size() < mapping.categories.size()) {
    failResolve("color bins categories exceed values at '" + mappingPath + "'");
  }
  std::vector<Rgba> palette;
  for (std::size_t k = 0; k < mapping.categories.size(); ++k) {
    palette.push_back(parseColor(mapping.values[k], mappingPath + ".values[" + std::to_string(k) + "]"));
  }
  const std::vector<std::uint32_t> category = matchBinCategories(column, mapping.categories, mappingPath);
  // Each series takes the category of its first row. `category` is indexed by row, and the palette
  // by category.
  for (std::uint32_t s = 0; s < series.firstRow.size(); ++s) colors[s] = palette[category[series.firstRow[s]]];
  return colors;
}

}  // namespace Tarquell
