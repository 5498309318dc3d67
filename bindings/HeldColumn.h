#pragma once
// The storage behind one attached column, owned or held by the Plot.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bind/DatasetStore.h"

namespace Tarquell {

struct HeldColumn {
  ColumnKind kind = ColumnKind::number;
  // A float64 NumPy array read without a copy. Its buffer is requested afresh at every render,
  // since the array can be resized or reshaped after it was attached.
  pybind11::object array;
  std::vector<double> numbers;       // used when `array` is empty and kind is number
  std::vector<std::string> strings;  // used when kind is string
  // 1 for each string row whose value is missing, kept under the "skip" policy; empty when none.
  std::vector<std::uint8_t> missing;
  std::uint64_t textBytes = 0;  // of `strings`, counted while they are read
  // Used when `array` is empty and kind is datetime: nanoseconds since 1970-01-01 UTC. A held
  // array of a datetime column is an int64 view of nanoseconds.
  std::vector<std::int64_t> instants;
  // The index of the pandas Series the column came from: columns are paired by position, so
  // two columns of one dataset with different indexes are warned about at render.
  pybind11::object pandasIndex;
};

// Marks row `row` of a string column as missing; the marks are padded to the column's length
// when it is stored.
inline void markMissing(HeldColumn& column, std::size_t row) {
  if (column.missing.size() <= row) column.missing.resize(row + 1, 0);
  column.missing[row] = 1;
}

// One entry per attached key: replacing a column releases the storage of the old one.
using HeldColumns = std::unordered_map<DatasetKey, HeldColumn, DatasetKeyHash>;

}  // namespace Tarquell
