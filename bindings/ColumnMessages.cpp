/*
 * Builds the exceptions raised while one column is attached, each message opening with the calling
 * function and the quoted field taken from the ColumnContext. Oversized text, out-of-range dates,
 * wrong dimensions and malformed Arrow data become ValueError; missing values, durations and
 * unsupported types become TypeError. countColumnText is the one function here that can return
 * normally, adding to a running total that the caller keeps per column.
 */
#include "ColumnMessages.h"

#include <pybind11/pybind11.h>

#include "template/MessageText.h"

namespace Tarquell {
namespace {

// For caller "with_data" and field "sales.x" the message starts with "with_data() column "
// followed by the field as quotedForMessage renders it.
std::string columnPrefix(const ColumnContext& context) {
  return std::string(context.caller) + "() column " + quotedForMessage(context.field);
}

}  // namespace

void countColumnText(const ColumnContext& context, std::uint64_t& total, std::uint64_t bytes) {
  // The check comes after the addition, so the string that crosses the limit is counted and then
  // refused, while a total of exactly kMaxColumnTextBytes still passes.
  total += bytes;
  if (total > kMaxColumnTextBytes) {
    throw pybind11::value_error(columnPrefix(context) + " holds more than " + std::to_string(kMaxColumnTextBytes) +
                                " bytes of text");
  }
}

void throwMissingValue(const ColumnContext& context, std::uint64_t row) {
  throw pybind11::type_error(columnPrefix(context) + " has a missing value at row " + std::to_string(row));
}

void throwDurationsRefused(const ColumnContext& context) {
  throw pybind11::type_error(columnPrefix(context) + " holds durations, which no axis shows");
}

void throwDateOutOfRange(const ColumnContext& context, std::uint64_t row) {
  throw pybind11::value_error(columnPrefix(context) +
                              " has a date outside the nanosecond range (years 1678 to 2261) at row " +
                              std::to_string(row));
}

void throwUnsupportedType(const ColumnContext& context, std::string_view typeName) {
  throw pybind11::type_error(columnPrefix(context) + " has type " + quotedForMessage(typeName) +
                             ", which is neither numeric nor string");
}

void throwNotOneColumn(const ColumnContext& context, std::string_view what) {
  throw pybind11::value_error(columnPrefix(context) + " must be one-dimensional, got " + std::string(what));
}

void throwMalformedArrow(const ColumnContext& context, std::string_view what) {
  throw pybind11::value_error(columnPrefix(context) + " is a malformed Arrow array: " + std::string(what));
}

}  // namespace Tarquell
