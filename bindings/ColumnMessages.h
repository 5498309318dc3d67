#pragma once
// The errors of attaching one column, naming the call and the dataset field.
#include <cstdint>
#include <string>
#include <string_view>

namespace Tarquell {

struct ColumnContext {
  std::string_view caller;  // "with_data" or "with_dataset"
  std::string_view field;   // "dataset.field" as given
  // The dataset's "missing" policy is "skip": a missing number is kept as NaN (left out of the
  // layers at render) instead of refused; so is a missing string, marked as missing.
  bool keepMissing = false;
};

// Text one string column may hold in all: far above the labels of any figure, and a bound on
// what one long string repeated row after row could take.
inline constexpr std::uint64_t kMaxColumnTextBytes = std::uint64_t{1} << 28;

// Adds `bytes` to a column's running total of text; ValueError "<caller>() column '<field>' holds
// more than 268435456 bytes of text" once it passes kMaxColumnTextBytes.
void countColumnText(const ColumnContext& context, std::uint64_t& total, std::uint64_t bytes);

// TypeError "<caller>() column '<field>' has a missing value at row <row>".
[[noreturn]] void throwMissingValue(const ColumnContext& context, std::uint64_t row);
// TypeError: durations have no axis.
[[noreturn]] void throwDurationsRefused(const ColumnContext& context);
// ValueError "<caller>() column '<field>' has a date outside the nanosecond range (years 1678 to
// 2261) at row <row>".
[[noreturn]] void throwDateOutOfRange(const ColumnContext& context, std::uint64_t row);
// TypeError naming a type that is neither numeric nor string.
[[noreturn]] void throwUnsupportedType(const ColumnContext& context, std::string_view typeName);
// ValueError for data of two or more dimensions, or a whole table given as one column.
[[noreturn]] void throwNotOneColumn(const ColumnContext& context, std::string_view what);

// ValueError for an Arrow array whose lengths, offsets or views do not fit its buffers.
[[noreturn]] void throwMalformedArrow(const ColumnContext& context, std::string_view what);

}  // namespace Tarquell
