#pragma once
// Datetime columns: NumPy datetime64 of any unit, pandas datetimes (naive = UTC, aware = the
// instant), and Python datetime / date objects, stored as int64 nanoseconds since 1970-01-01 UTC.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <vector>

#include "ColumnMessages.h"
#include "HeldColumn.h"

namespace Tarquell {

// A datetime64 array: a C-contiguous one in nanoseconds is held without a copy (through an int64
// view of the same memory), any other unit is converted. NaT is a missing value; instants that
// nanoseconds cannot count are refused naming the row.
HeldColumn fromDatetimeArray(const pybind11::array& array, const ColumnContext& context);

// A pandas object with a time-zone aware dtype, as its naive UTC equivalent; anything else
// unchanged.
pybind11::object withoutTimeZone(pybind11::handle data);

// Whether the item is a datetime.datetime or datetime.date (pandas' Timestamp included).
bool isDateItem(pybind11::handle item);
// Appends the instant of a datetime (naive = UTC) or date (its midnight in UTC).
void appendDateItem(std::vector<std::int64_t>& out, pybind11::handle item, std::uint64_t row,
                    const ColumnContext& context);

// Converts a count of `unitNanos` nanoseconds to nanoseconds, refusing what int64 cannot hold.
std::int64_t nanosFromUnits(std::int64_t value, std::int64_t unitNanos, std::uint64_t row, const ColumnContext& context);

}  // namespace Tarquell
