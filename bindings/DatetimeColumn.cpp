/*
 * Converts datetime input into int64 nanoseconds since the Unix epoch for a HeldColumn.
 * fromDatetimeArray reads a NumPy datetime64 array's unit and step, then either keeps a nanosecond
 * C-contiguous array as an int64 view or scales each value. appendDateItem converts one Python
 * date or datetime at a time for sequences. Both routes scale through nanosFromUnits, which
 * refuses an input equal to NaT and any result that overflows int64 or equals NaT, naming the row.
 */
#include "DatetimeColumn.h"

#include <datetime.h>

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <limits>
#include <string>

namespace py = pybind11;

namespace Tarquell {
namespace {

// NumPy stores NaT as the smallest int64, so that value is never taken as a real instant here.
constexpr std::int64_t kNaT = std::numeric_limits<std::int64_t>::min();

// Nanoseconds per unit of NumPy's datetime64 units finer than a day; 0 for the others.
std::int64_t unitNanos(const std::string& unit) {
  if (unit == "W") return 7 * 86400 * std::int64_t{1000000000};
  if (unit == "D") return 86400 * std::int64_t{1000000000};
  if (unit == "h") return 3600 * std::int64_t{1000000000};
  if (unit == "m") return 60 * std::int64_t{1000000000};
  if (unit == "s") return 1000000000;
  if (unit == "ms") return 1000000;
  if (unit == "us") return 1000;
  if (unit == "ns") return 1;
  // Any other name, such as ps, fs, as or a generic unit, yields 0, and fromDatetimeArray then
  // lets NumPy do the conversion instead of scaling.
  return 0;
}

void importDatetime() {
  // PyDateTime_IMPORT fills PyDateTimeAPI once; every PyDate_ and PyDateTime_ macro below reads
  // through it, so each caller runs this first. A failed import leaves it null with a Python error
  // set, which is rethrown.
  if (PyDateTimeAPI == nullptr) {
    PyDateTime_IMPORT;
    if (PyDateTimeAPI == nullptr) throw py::error_already_set();
  }
}

}  // namespace

std::int64_t nanosFromUnits(std::int64_t value, std::int64_t unit, std::uint64_t row, const ColumnContext& context) {
  std::int64_t out = 0;
  // Three refusals: the input is already NaT, the product overflows, or it lands exactly on NaT
  // and would later read as missing. Example: 3 units of 1000000 ns give 3000000 ns.
  if (value == kNaT || __builtin_mul_overflow(value, unit, &out) || out == kNaT) throwDateOutOfRange(context, row);
  return out;
}

HeldColumn fromDatetimeArray(const py::array& array, const ColumnContext& context) {
  if (array.ndim() != 1) throwNotOneColumn(context, std::to_string(array.ndim()) + " dimensions");
  const py::module_ numpy = py::module_::import("numpy");
  // datetime_data gives the unit name and its step: datetime64[5s] yields ('s', 5), so every
  // stored value counts steps of 5 seconds.
  const py::tuple unit = numpy.attr("datetime_data")(array.dtype());
  std::string name = unit[0].cast<std::string>();
  const std::int64_t count = unit[1].cast<std::int64_t>();
  py::array source = array;
  if (name == "Y" || name == "M") {
    // Years and months have no fixed length: their first days stand for them.
    source = array.attr("astype")("datetime64[D]");
    name = "D";
  }
  HeldColumn column;
  column.kind = ColumnKind::datetime;
  const std::int64_t base = unitNanos(name);
  const bool exact = name == "ns" && count == 1;
  const py::array ints = numpy.attr("ascontiguousarray")(source).attr("view")("int64");
  const auto* values = static_cast<const std::int64_t*>(ints.data());
  const auto n = static_cast<std::uint64_t>(ints.size());
  for (std::uint64_t i = 0; i < n; ++i) {
    // Every row is checked before anything is kept, so one NaT fails the whole column, naming the
    // first such row.
    if (values[i] == kNaT) throwMissingValue(context, i);
  }
  if (exact && (array.flags() & py::array::c_style) != 0) {
    column.array = ints;  // a view of the caller's memory: no copy
    return column;
  }
  column.instants.reserve(n);
  if (base == 0) {
    // Units finer than a nanosecond: whole nanoseconds, rounded down.
    const py::array nanos = numpy.attr("ascontiguousarray")(source.attr("astype")("datetime64[ns]")).attr("view")("int64");
    const auto* converted = static_cast<const std::int64_t*>(nanos.data());
    for (std::uint64_t i = 0; i < n; ++i) column.instants.push_back(converted[i]);
    return column;
  }
  // The multiplier is the unit times its step: for datetime64[5s] it is 5000000000, so a stored 2
  // becomes 10000000000 ns.
  for (std::uint64_t i = 0; i < n; ++i) column.instants.push_back(nanosFromUnits(values[i], base * count, i, context));
  return column;
}

py::object withoutTimeZone(py::handle data) {
  if (!py::hasattr(data, "dtype")) return py::reinterpret_borrow<py::object>(data);
  const py::object dtype = data.attr("dtype");
  if (!py::hasattr(dtype, "tz") || dtype.attr("tz").is_none()) return py::reinterpret_borrow<py::object>(data);
  // pandas' tz_convert(None) converts to UTC and drops the zone, giving the naive UTC values the
  // datetime64 path expects.
  if (py::hasattr(data, "dt")) return data.attr("dt").attr("tz_convert")(py::none());  // a Series
  if (py::hasattr(data, "tz_convert")) return data.attr("tz_convert")(py::none());     // an Index or array
  return py::reinterpret_borrow<py::object>(data);
}

bool isDateItem(py::handle item) {
  importDatetime();
  // PyDate_Check accepts subclasses, so datetime.datetime and pandas' Timestamp count as dates
  // too.
  return PyDate_Check(item.ptr());
}

void appendDateItem(std::vector<std::int64_t>& out, py::handle item, std::uint64_t row, const ColumnContext& context) {
  importDatetime();
  PyObject* o = item.ptr();
  if (!PyDate_Check(o)) throw py::type_error("datetime data sequences cannot contain non-date values");
  const cctz::civil_second civil(PyDateTime_GET_YEAR(o), PyDateTime_GET_MONTH(o), PyDateTime_GET_DAY(o),
                                 PyDateTime_Check(o) ? PyDateTime_DATE_GET_HOUR(o) : 0,
                                 PyDateTime_Check(o) ? PyDateTime_DATE_GET_MINUTE(o) : 0,
                                 PyDateTime_Check(o) ? PyDateTime_DATE_GET_SECOND(o) : 0);
  // The civil fields are first read as if they were UTC; an aware datetime's offset is removed
  // next.
  std::int64_t seconds = cctz::convert(civil, cctz::utc_time_zone()).time_since_epoch().count();
  std::int64_t micros = PyDateTime_Check(o) ? PyDateTime_DATE_GET_MICROSECOND(o) : 0;
  std::int64_t extraNanos = 0;
  if (PyDateTime_Check(o)) {
    const py::object offset = item.attr("utcoffset")();
    if (!offset.is_none()) {
      PyObject* d = offset.ptr();
      // timedelta keeps days signed and seconds in 0..86399, so -05:00 is days -1, seconds 68400:
      // -86400 + 68400 = -18000, and subtracting it moves 07:00 local to 12:00 UTC.
      seconds -= std::int64_t{PyDateTime_DELTA_GET_DAYS(d)} * 86400 + PyDateTime_DELTA_GET_SECONDS(d);
      micros -= PyDateTime_DELTA_GET_MICROSECONDS(d);
    }
    // pandas' Timestamp carries nanoseconds beyond the microseconds.
    if (py::hasattr(item, "nanosecond")) extraNanos = item.attr("nanosecond").cast<std::int64_t>();
  }
  std::int64_t nanos = nanosFromUnits(seconds, 1000000000, row, context);
  // The sub-second part can be negative once the offset's microseconds are removed; the sum is
  // still checked for overflow.
  if (__builtin_add_overflow(nanos, micros * 1000 + extraNanos, &nanos)) throwDateOutOfRange(context, row);
  out.push_back(nanos);
}

}  // namespace Tarquell
