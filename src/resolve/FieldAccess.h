#pragma once
#include <functional>
// Readers over bound columns and the bin-category matcher.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bind/DataView.h"

namespace Tarquell {

struct NumericBinCategory {
  bool isRange = false;
  double low = 0.0;
  double high = 0.0;
};

std::vector<double> readNumericField(const DataView& view, std::string_view path);
std::optional<std::pair<double, double>> numericFieldRange(const DataView& view, std::string_view label);
std::vector<bool> readBooleanField(const DataView& view, std::string_view path);
std::vector<std::string> readStringField(const DataView& view, std::string_view path);
// Calls f(row, text) for every row of a string column, with readStringField's checks and
// messages, without copying the texts.
void forEachString(const DataView& view, std::string_view path,
                   const std::function<void(std::size_t, std::string_view)>& f);
std::optional<double> parseFiniteNumber(std::string_view text);
std::vector<std::uint32_t> matchBinCategories(const DataView& view, const std::vector<std::string>& categories,
                                              std::string_view mappingPath);

}  // namespace Tarquell
