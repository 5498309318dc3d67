#pragma once
// Band (categorical) scales: the categories of an axis, their bands and which labels to show.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bind/DataView.h"

namespace Tarquell {

enum class CategoryOrder : std::uint8_t { appearance = 0, ascending = 1, descending = 2 };

inline constexpr std::uint32_t kNoCategory = std::numeric_limits<std::uint32_t>::max();

// The categories of a band axis, in axis order. Numbers are kept by value (their key is the
// shortest text that reads back as the same double) and labelled through the tick format.
struct BandDomain {
  std::vector<std::string> keys;
  std::vector<double> numbers;  // beside keys when numeric
  bool numeric = false;
  std::unordered_map<std::string, std::uint32_t> indexOf;
};

// The shortest text of a double that reads back as the same value ("1", "0.1", "-2.5e-07").
std::string numberKey(double v);

// A column mapped to the axis, with the template path of its field for messages.
struct CategoryColumn {
  const DataView* view = nullptr;
  std::string fieldPath;
};

// Distinct values of the columns (strings, or numbers: NaN is no category) in order of first
// appearance, then sorted when asked (numbers by value, texts bytewise). With `listed` the
// categories are exactly those, in that order. Throws std::runtime_error for a column that is
// neither strings nor numbers, or a mix of both, naming the field.
BandDomain collectCategories(const std::vector<CategoryColumn>& columns, CategoryOrder order,
                             const std::vector<std::string>* listed, std::string_view axisPath);

// The category of every row; kNoCategory for NaN. A value outside the domain throws
// "resolvePlotIR: value '<v>' at row <r> is not among the categories of '<axis path>' at '<field path>'".
std::vector<std::uint32_t> categoryOfRows(const DataView& view, const BandDomain& domain, std::string_view fieldPath,
                                          std::string_view axisPath);

// Bands along [0, 1] with the paddings of Vega-Lite: inner padding a fraction of the step between
// bands, outer padding a fraction of the step before the first band and after the last.
struct BandLayout {
  double step = 0.0;       // distance between band starts
  double bandwidth = 0.0;  // width of a band
  double offset = 0.0;     // start of the first band
  double start(std::size_t i) const { return offset + step * static_cast<double>(i); }
  double centre(std::size_t i) const { return start(i) + bandwidth * 0.5; }
};
BandLayout bandLayout(std::size_t count, double paddingInner, double paddingOuter);

// Every k-th label is shown, starting with the first: the smallest k for which the shown labels
// keep `gap` pixels between them. Only the labels that might be shown are measured, so the work
// follows the axis length, not the number of categories.
std::size_t labelStride(std::size_t count, double stepPixels, double gapPixels,
                        const std::function<double(std::size_t)>& extentPixels);

}  // namespace Tarquell
