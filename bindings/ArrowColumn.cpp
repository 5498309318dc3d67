/*
 * Reads one column from any Python object exposing the Arrow C data interface
 * (`__arrow_c_stream__` or `__arrow_c_array__`) into a HeldColumn of numbers, strings or datetime
 * instants. readType turns the schema's format strings into an ArrowType, and startColumn picks
 * the column kind from it. appendChunk then validates each array and appends its rows, covering
 * the null type, dates and timestamps, plain strings and numbers, and dictionary encoding. A null
 * row throws unless `context.keepMissing` is set, in which case numbers get NaN and strings get an
 * empty entry marked missing. SchemaGuard and ArrayGuard release what the stream hands over.
 */
#include "ArrowColumn.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "DatetimeColumn.h"

namespace py = pybind11;

// The Arrow C data interface: an ABI that producers (pyarrow, polars, pandas) fill in.
extern "C" {
// Field order and types must match the C ABI exactly, since producers write into this struct
// directly; a null `release` means the schema is already released.
struct ArrowSchema {
  const char* format;
  const char* name;
  const char* metadata;
  std::int64_t flags;
  std::int64_t n_children;
  ArrowSchema** children;
  ArrowSchema* dictionary;
  void (*release)(ArrowSchema*);
  void* private_data;
};

// `offset` shifts every buffer's rows, so readers add it to each row index, in bits for bitmaps
// and in elements otherwise.
struct ArrowArray {
  std::int64_t length;
  std::int64_t null_count;
  std::int64_t offset;
  std::int64_t n_buffers;
  std::int64_t n_children;
  const void** buffers;
  ArrowArray** children;
  ArrowArray* dictionary;
  void (*release)(ArrowArray*);
  void* private_data;
};

// Callbacks return 0 on success; any other code is an errno value, which throwStreamError passes
// to strerror when no message is available.
struct ArrowArrayStream {
  int (*get_schema)(ArrowArrayStream*, ArrowSchema* out);
  int (*get_next)(ArrowArrayStream*, ArrowArray* out);
  const char* (*get_last_error)(ArrowArrayStream*);
  void (*release)(ArrowArrayStream*);
  void* private_data;
};
}

namespace Tarquell {
namespace {

// The order matters: every integer type comes before float32, so readType rejects non-integer
// dictionary indices with a single `> uint64` comparison.
enum class ArrowValues { int8, uint8, int16, uint16, int32, uint32, int64, uint64, float32, float64, boolean,
                         utf8, largeUtf8, utf8View, null };

struct ArrowType {
  ArrowValues values;
  bool dictionary = false;  // `values` then describe the dictionary; indices have `indexType`
  ArrowValues indexType = ArrowValues::int32;
  std::int64_t unitNanos = 0;  // dates and timestamps: nanoseconds per stored unit; 0 otherwise
};

// Dates (days in int32, milliseconds in int64) and timestamps (int64 in s, ms, us or ns; the zone
// after the colon does not change the instant).
bool parseTime(std::string_view f, ArrowValues& values, std::int64_t& unitNanos) {
  // Dates in days: 86400 s × 10^9 gives 86,400,000,000,000 ns per stored unit.
  if (f == "tdD") {
    values = ArrowValues::int32;
    unitNanos = 86400 * std::int64_t{1000000000};
    return true;
  }
  if (f == "tdm") {
    values = ArrowValues::int64;
    unitNanos = 1000000;
    return true;
  }
  // A timestamp format is "ts", a unit letter, a colon and an optional zone; for example "tsu:"
  // gives 1000 ns per unit, and a format shorter than 4 characters or lacking the colon is not a
  // timestamp.
  if (f.size() < 4 || f.substr(0, 2) != "ts" || f[3] != ':') return false;
  switch (f[2]) {
    case 's': unitNanos = 1000000000; break;
    case 'm': unitNanos = 1000000; break;
    case 'u': unitNanos = 1000; break;
    case 'n': unitNanos = 1; break;
    default: return false;
  }
  values = ArrowValues::int64;
  return true;
}

bool parseValues(std::string_view format, ArrowValues& out) {
  static constexpr struct {
    std::string_view format;
    ArrowValues values;
  } kFormats[] = {{"c", ArrowValues::int8},     {"C", ArrowValues::uint8},   {"s", ArrowValues::int16},
                  {"S", ArrowValues::uint16},   {"i", ArrowValues::int32},   {"I", ArrowValues::uint32},
                  {"l", ArrowValues::int64},    {"L", ArrowValues::uint64},  {"f", ArrowValues::float32},
                  {"g", ArrowValues::float64},  {"b", ArrowValues::boolean}, {"u", ArrowValues::utf8},
                  {"U", ArrowValues::largeUtf8}, {"vu", ArrowValues::utf8View}, {"n", ArrowValues::null}};
  // Only an exact match counts, so time formats and parameterised formats fall through to
  // checkedValues' errors.
  for (const auto& entry : kFormats) {
    if (entry.format == format) {
      out = entry.values;
      return true;
    }
  }
  return false;
}

bool isString(ArrowValues v) {
  return v == ArrowValues::utf8 || v == ArrowValues::largeUtf8 || v == ArrowValues::utf8View;
}

ArrowValues checkedValues(const char* format, const ColumnContext& context) {
  // A null format is treated as empty, which matches no entry and ends in the unsupported-type
  // error.
  const std::string_view text = format == nullptr ? std::string_view() : std::string_view(format);
  ArrowValues values{};
  if (parseValues(text, values)) return values;
  // Each branch throws, so a format the table does not know never returns: durations and the
  // struct/map layouts get their own messages, and everything else is unsupported.
  if (text.starts_with("tD")) throwDurationsRefused(context);
  if (!text.empty() && text[0] == '+' && (text == "+s" || text == "+m")) {
    throwNotOneColumn(context, "a table of several columns (attach its columns one by one or use with_dataset())");
  }
  throwUnsupportedType(context, "Arrow " + std::string(text));
}

ArrowType readType(const ArrowSchema& schema, const ColumnContext& context) {
  ArrowType type;
  // With a dictionary, the schema's own format gives the index type and the dictionary schema's
  // format gives the values; parseTime is not tried here, so dictionary-encoded dates are reported
  // as unsupported.
  if (schema.dictionary != nullptr) {
    type.dictionary = true;
    type.indexType = checkedValues(schema.format, context);
    type.values = checkedValues(schema.dictionary->format, context);
    if (type.indexType > ArrowValues::uint64) throwUnsupportedType(context, "Arrow dictionary index " + std::string(schema.format));
  } else if (!(schema.format != nullptr && parseTime(schema.format, type.values, type.unitNanos))) {
    type.values = checkedValues(schema.format, context);
  }
  return type;
}

bool bitSet(const void* bitmap, std::int64_t i) {
  // Bits are least-significant first; for example row 10 reads bit 2 of byte 1.
  return (static_cast<const std::uint8_t*>(bitmap)[i >> 3] >> (i & 7)) & 1;
}

// Whether row `i` of `array` (offset applied by the caller) is null.
bool isNull(const ArrowArray& array, std::int64_t i) {
  // A null count of 0, or no validity buffer, means every row is valid; an unknown count (-1) is
  // nonzero and so still consults the bitmap.
  if (array.null_count == 0 || array.n_buffers == 0 || array.buffers[0] == nullptr) return false;
  // The bitmap is indexed from the buffer's start, so the array offset is added here, while
  // callers pass rows counted from the offset.
  return !bitSet(array.buffers[0], array.offset + i);
}

template <class T>
const T* typedBuffer(const ArrowArray& array, int index) {
  // The offset is added in elements of T, which is right for fixed-width values and offsets but
  // not for bit-packed booleans; those go through bitSet instead.
  return static_cast<const T*>(array.buffers[index]) + array.offset;
}

// Row `i` of an integer, float or boolean array as a double.
double numberAt(const ArrowArray& array, ArrowValues values, std::int64_t i) {
  switch (values) {
    case ArrowValues::int8: return typedBuffer<std::int8_t>(array, 1)[i];
    case ArrowValues::uint8: return typedBuffer<std::uint8_t>(array, 1)[i];
    case ArrowValues::int16: return typedBuffer<std::int16_t>(array, 1)[i];
    case ArrowValues::uint16: return typedBuffer<std::uint16_t>(array, 1)[i];
    case ArrowValues::int32: return typedBuffer<std::int32_t>(array, 1)[i];
    case ArrowValues::uint32: return typedBuffer<std::uint32_t>(array, 1)[i];
    case ArrowValues::int64: return static_cast<double>(typedBuffer<std::int64_t>(array, 1)[i]);
    case ArrowValues::uint64: return static_cast<double>(typedBuffer<std::uint64_t>(array, 1)[i]);
    case ArrowValues::float32: return typedBuffer<float>(array, 1)[i];
    case ArrowValues::float64: return typedBuffer<double>(array, 1)[i];
    // Booleans are bit-packed, so the offset is applied in bits.
    case ArrowValues::boolean: return bitSet(array.buffers[1], array.offset + i) ? 1.0 : 0.0;
    // Strings and the null type have no numeric value and yield 0.
    default: return 0.0;
  }
}

template <class T>
void appendConverted(std::vector<double>& out, const ArrowArray& array) {
  const T* values = typedBuffer<T>(array, 1);
  // Inserting from a T range converts each element to double; 64-bit integers above 2^53 lose
  // precision.
  out.insert(out.end(), values, values + array.length);  // one pass, no per-row dispatch
}

// Every row of a chunk known to hold no nulls.
void appendNumbers(std::vector<double>& out, const ArrowArray& array, ArrowValues values) {
  switch (values) {
    case ArrowValues::int8: return appendConverted<std::int8_t>(out, array);
    case ArrowValues::uint8: return appendConverted<std::uint8_t>(out, array);
    case ArrowValues::int16: return appendConverted<std::int16_t>(out, array);
    case ArrowValues::uint16: return appendConverted<std::uint16_t>(out, array);
    case ArrowValues::int32: return appendConverted<std::int32_t>(out, array);
    case ArrowValues::uint32: return appendConverted<std::uint32_t>(out, array);
    case ArrowValues::int64: return appendConverted<std::int64_t>(out, array);
    case ArrowValues::uint64: return appendConverted<std::uint64_t>(out, array);
    case ArrowValues::float32: return appendConverted<float>(out, array);
    case ArrowValues::float64: return appendConverted<double>(out, array);
    default:
      // Only booleans reach here among the numeric types, because they are bit-packed and cannot
      // be copied as a typed range.
      for (std::int64_t i = 0; i < array.length; ++i) out.push_back(numberAt(array, values, i));
  }
}

std::int64_t indexAt(const ArrowArray& array, ArrowValues indexType, std::int64_t i) {
  // Going through double keeps indices exact up to 2^53, far beyond any dictionary length.
  return static_cast<std::int64_t>(numberAt(array, indexType, i));
}

// A view is 16 bytes: the length, then up to 12 bytes inline, or a 4-byte prefix, the index
// of a data buffer (counted from buffers[2]) and an offset into it.
struct StringView {
  std::int32_t length = 0;
  std::int32_t bufferIndex = 0;
  std::int32_t offset = 0;
};

StringView viewAt(const ArrowArray& array, std::int64_t i) {
  // Views sit 16 bytes apart, and the array offset counts whole views.
  const char* view = static_cast<const char*>(array.buffers[1]) + 16 * (array.offset + i);
  StringView out;
  std::memcpy(&out.length, view, 4);
  // Bytes 4 to 7 hold the prefix and are skipped. For inline strings, bytes 8 to 15 are string
  // data, so callers ignore bufferIndex and offset when the length is 12 or less.
  std::memcpy(&out.bufferIndex, view + 8, 4);
  std::memcpy(&out.offset, view + 12, 4);
  return out;
}

// Reads only what validateArray has checked.
std::string_view stringAt(const ArrowArray& array, ArrowValues values, std::int64_t i) {
  // Offsets are absolute positions in the data buffer, so the data pointer takes no array offset;
  // only the offsets pointer does, through typedBuffer.
  const char* data = static_cast<const char*>(array.buffers[2]);
  if (values == ArrowValues::utf8) {
    const std::int32_t* offsets = typedBuffer<std::int32_t>(array, 1);
    return {data + offsets[i], static_cast<std::size_t>(offsets[i + 1] - offsets[i])};
  }
  if (values == ArrowValues::largeUtf8) {
    const std::int64_t* offsets = typedBuffer<std::int64_t>(array, 1);
    return {data + offsets[i], static_cast<std::size_t>(offsets[i + 1] - offsets[i])};
  }
  const StringView view = viewAt(array, i);
  // Inline strings start right after the 4-byte length inside the view itself.
  if (view.length <= 12) return {static_cast<const char*>(array.buffers[1]) + 16 * (array.offset + i) + 4,
                                 static_cast<std::size_t>(view.length)};
  return {static_cast<const char*>(array.buffers[2 + view.bufferIndex]) + view.offset,
          static_cast<std::size_t>(view.length)};
}

// Buffers the C data interface gives each layout: validity, then values or offsets, then data.
// Views add one buffer per data block and end with a buffer of the blocks' sizes.
std::int64_t buffersOf(ArrowValues values) {
  switch (values) {
    // The null layout carries no buffers at all, not even validity.
    case ArrowValues::null: return 0;
    case ArrowValues::utf8:
    case ArrowValues::largeUtf8:
    case ArrowValues::utf8View: return 3;
    default: return 2;
  }
}

// Offsets must start at or after 0 and never decrease; the data buffer must exist when they
// span any bytes. (The interface does not carry the data buffer's size, so offsets are trusted
// to end within it, as every Arrow reader does.)
template <class Offset>
void validateOffsets(const ArrowArray& array, const ColumnContext& context) {
  // Reads `length + 1` offsets; for example 3 rows with offsets 0, 2, 2, 5 give strings of lengths
  // 2, 0 and 3.
  const Offset* offsets = typedBuffer<Offset>(array, 1);
  if (offsets[0] < 0) throwMalformedArrow(context, "negative string offset");
  for (std::int64_t i = 0; i < array.length; ++i) {
    if (offsets[i + 1] < offsets[i]) throwMalformedArrow(context, "string offsets decrease at row " + std::to_string(i));
  }
  if (offsets[array.length] > offsets[0] && array.buffers[2] == nullptr) throwMalformedArrow(context, "no string data buffer");
}

void validateViews(const ArrowArray& array, const ColumnContext& context) {
  // Buffers are validity, views, the data blocks, then the sizes buffer, so 3 buffers mean no
  // blocks; any non-inline view then fails the index check below.
  const std::int64_t blocks = array.n_buffers - 3;
  const auto* sizes = static_cast<const std::int64_t*>(array.buffers[array.n_buffers - 1]);
  if (blocks > 0 && sizes == nullptr) throwMalformedArrow(context, "no buffer of string data sizes");
  for (std::int64_t i = 0; i < array.length; ++i) {
    const StringView view = viewAt(array, i);
    if (view.length < 0) throwMalformedArrow(context, "negative string length at row " + std::to_string(i));
    if (view.length <= 12) continue;
    if (view.bufferIndex < 0 || view.bufferIndex >= blocks || view.offset < 0 ||
        array.buffers[2 + view.bufferIndex] == nullptr ||
        static_cast<std::int64_t>(view.offset) + view.length > sizes[view.bufferIndex]) {
      throwMalformedArrow(context, "string view at row " + std::to_string(i) + " points outside its data buffers");
    }
  }
}

// Checks one array's length, offset, buffers, offsets and views before any row is read, so a
// producer's mistake (or a crafted file) cannot make us read past its buffers.
void validateArray(const ArrowArray& array, ArrowValues values, const ColumnContext& context) {
  // Bounding `offset + length` by INT64_MAX/16 keeps the 16-byte view arithmetic in viewAt from
  // overflowing, which covers every narrower layout as well.
  if (array.length < 0 || array.offset < 0 || array.length > INT64_MAX / 16 - array.offset) {
    throwMalformedArrow(context, "length " + std::to_string(array.length) + " at offset " + std::to_string(array.offset));
  }
  // A positive buffer count with a null buffers array is refused before any buffer is indexed.
  if (array.n_buffers < buffersOf(values) || (array.n_buffers > 0 && array.buffers == nullptr)) {
    throwMalformedArrow(context, "too few buffers");
  }
  // Empty arrays and the null type have nothing more to check or read.
  if (array.length == 0 || values == ArrowValues::null) return;
  if (array.buffers[1] == nullptr) throwMalformedArrow(context, "no values buffer");
  if (values == ArrowValues::utf8) validateOffsets<std::int32_t>(array, context);
  if (values == ArrowValues::largeUtf8) validateOffsets<std::int64_t>(array, context);
  if (values == ArrowValues::utf8View) validateViews(array, context);
}

// Appends the rows of one chunk; `firstRow` is the chunk's position in the whole column.
void appendChunk(HeldColumn& column, const ArrowArray& array, const ArrowType& type, std::uint64_t firstRow,
                 const ColumnContext& context) {
  // For dictionary columns this validates the index array; the dictionary itself is checked
  // further down, once its pointer is known.
  validateArray(array, type.dictionary ? type.indexType : type.values, context);
  const std::int64_t n = array.length;
  // The null type makes every row missing, so any non-empty chunk throws unless missing values are
  // kept, and the column (kind number) then gets NaN rows.
  if (type.values == ArrowValues::null) {
    if (n > 0 && !context.keepMissing) throwMissingValue(context, firstRow);
    column.numbers.insert(column.numbers.end(), static_cast<std::size_t>(n), std::nan(""));
    return;
  }
  // Nulls in dates and timestamps always throw, even with keepMissing set; 32-bit storage only
  // comes from "tdD".
  if (type.unitNanos != 0) {
    column.instants.reserve(column.instants.size() + static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n; ++i) {
      const std::uint64_t row = firstRow + static_cast<std::uint64_t>(i);
      if (isNull(array, i)) throwMissingValue(context, row);
      const std::int64_t units = type.values == ArrowValues::int32 ? typedBuffer<std::int32_t>(array, 1)[i]
                                                                   : typedBuffer<std::int64_t>(array, 1)[i];
      column.instants.push_back(nanosFromUnits(units, type.unitNanos, row, context));
    }
    return;
  }
  if (isString(type.values)) {
    column.strings.reserve(column.strings.size() + static_cast<std::size_t>(n));
  } else {
    column.numbers.reserve(column.numbers.size() + static_cast<std::size_t>(n));
  }
  if (!type.dictionary) {
    if (isString(type.values)) {
      for (std::int64_t i = 0; i < n; ++i) {
        if (isNull(array, i)) {
          if (!context.keepMissing) throwMissingValue(context, firstRow + static_cast<std::uint64_t>(i));
          // Marking before emplace_back makes the marked index equal the position of the new empty
          // string.
          markMissing(column, column.strings.size());
          column.strings.emplace_back();
          continue;
        }
        const std::string_view text = stringAt(array, type.values, i);
        // Each string's size is added to `column.textBytes` through the context before the text is
        // copied.
        countColumnText(context, column.textBytes, text.size());
        column.strings.emplace_back(text);
      }
    } else {
      const std::size_t start = column.numbers.size();
      // The nulls are checked before anything is appended, so a throw leaves the column's rows
      // unchanged; the loop is skipped when the chunk reports no nulls.
      for (std::int64_t i = 0; array.null_count != 0 && !context.keepMissing && i < n; ++i) {
        if (isNull(array, i)) throwMissingValue(context, firstRow + static_cast<std::uint64_t>(i));
      }
      appendNumbers(column.numbers, array, type.values);
      // After the bulk copy, null rows are overwritten in place; `start` maps chunk row i to
      // column position start + i.
      for (std::int64_t i = 0; array.null_count != 0 && context.keepMissing && i < n; ++i) {
        if (isNull(array, i)) column.numbers[start + static_cast<std::size_t>(i)] = std::nan("");  // left out at render
      }
    }
    return;
  }
  const ArrowArray* dictionary = array.dictionary;
  if (dictionary == nullptr) throwUnsupportedType(context, "Arrow dictionary without values");
  validateArray(*dictionary, type.values, context);
  for (std::int64_t i = 0; i < n; ++i) {
    // A null index becomes -1, so it shares the missing-value path with out-of-range indices
    // below.
    const std::int64_t index = isNull(array, i) ? -1 : indexAt(array, type.indexType, i);
    // A valid index that points at a null dictionary entry is just as missing.
    if (index < 0 || index >= dictionary->length || isNull(*dictionary, index)) {
      if (!context.keepMissing) throwMissingValue(context, firstRow + static_cast<std::uint64_t>(i));
      if (isString(type.values)) {
        markMissing(column, column.strings.size());
        column.strings.emplace_back();
      } else {
        column.numbers.push_back(std::nan(""));
      }
      continue;
    }
    if (isString(type.values)) {
      const std::string_view text = stringAt(*dictionary, type.values, index);
      countColumnText(context, column.textBytes, text.size());
      column.strings.emplace_back(text);
    } else {
      column.numbers.push_back(numberAt(*dictionary, type.values, index));
    }
  }
}

// Zero-initialised, so `release` stays null if the producer never fills the schema and the
// destructor then does nothing.
struct SchemaGuard {
  ArrowSchema schema{};
  ~SchemaGuard() {
    if (schema.release != nullptr) schema.release(&schema);
  }
};

struct ArrayGuard {
  ArrowArray array{};
  ~ArrayGuard() {
    if (array.release != nullptr) array.release(&array);
  }
};

template <class T>
T* capsulePointer(py::handle capsule, const char* name) {
  // A wrong capsule name makes PyCapsule_GetPointer return null with a Python error set, which is
  // rethrown as is.
  void* pointer = PyCapsule_GetPointer(capsule.ptr(), name);
  if (pointer == nullptr) throw py::error_already_set();
  return static_cast<T*>(pointer);
}

HeldColumn startColumn(const ArrowType& type) {
  HeldColumn column;
  // Datetime wins over the value type because dates and timestamps are stored as integers.
  column.kind = type.unitNanos != 0 ? ColumnKind::datetime
                                     : (isString(type.values) ? ColumnKind::string : ColumnKind::number);
  return column;
}

[[noreturn]] void throwStreamError(ArrowArrayStream& stream, int code) {
  // get_last_error is optional, so the code's strerror text is the fallback.
  const char* text = stream.get_last_error != nullptr ? stream.get_last_error(&stream) : nullptr;
  throw std::runtime_error("Arrow stream failed: " + std::string(text != nullptr ? text : std::strerror(code)));
}

HeldColumn readStream(py::handle data, const ColumnContext& context) {
  // The capsule's destructor releases the stream; the schema and arrays it gives are ours.
  const py::object capsule = data.attr("__arrow_c_stream__")();
  ArrowArrayStream& stream = *capsulePointer<ArrowArrayStream>(capsule, "arrow_array_stream");
  SchemaGuard schema;
  // The schema guard releases the schema on every exit, including throws from readType or
  // appendChunk.
  if (const int code = stream.get_schema(&stream, &schema.schema)) throwStreamError(stream, code);
  const ArrowType type = readType(schema.schema, context);
  HeldColumn column = startColumn(type);
  std::uint64_t rows = 0;
  for (;;) {
    ArrayGuard chunk;
    if (const int code = stream.get_next(&stream, &chunk.array)) throwStreamError(stream, code);
    // The stream signals its end with an array whose `release` is null, so the guard has nothing
    // to release.
    if (chunk.array.release == nullptr) break;  // end of stream
    appendChunk(column, chunk.array, type, rows, context);
    // The running row count lets missing-value errors name rows of the whole column rather than of
    // the chunk.
    rows += static_cast<std::uint64_t>(chunk.array.length);
  }
  return column;
}

HeldColumn readArray(py::handle data, const ColumnContext& context) {
  // Both pointers read from the capsules stay valid while `capsules` is held, which lasts to the
  // end of the function.
  const py::tuple capsules = data.attr("__arrow_c_array__")();
  if (capsules.size() != 2) throw py::type_error("__arrow_c_array__ must return a (schema, array) pair");
  const ArrowSchema& schema = *capsulePointer<ArrowSchema>(capsules[0], "arrow_schema");
  const ArrowArray& array = *capsulePointer<ArrowArray>(capsules[1], "arrow_array");
  const ArrowType type = readType(schema, context);
  HeldColumn column = startColumn(type);
  appendChunk(column, array, type, 0, context);
  return column;
}

}  // namespace

bool offersArrow(py::handle data) {
  // Either protocol is enough; readArrowColumn decides which one to call.
  return py::hasattr(data, "__arrow_c_stream__") || py::hasattr(data, "__arrow_c_array__");
}

// When an object offers both protocols, the stream is preferred.
HeldColumn readArrowColumn(py::handle data, const ColumnContext& context) {
  // A stream also carries every chunk of a chunked array.
  return py::hasattr(data, "__arrow_c_stream__") ? readStream(data, context) : readArray(data, context);
}

}  // namespace Tarquell
