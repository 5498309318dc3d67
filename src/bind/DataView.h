#pragma once
// A typed, non-owning view over one attached column.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>

namespace Tarquell {

enum class ColumnKind : std::uint8_t { number = 0, string = 1, boolean = 2, unset = 3, datetime = 4 };

// Datetime columns hold 64-bit integer nanoseconds since 1970-01-01 UTC: they are read and placed
// as numbers, and only the schema check and the axes tell them apart.
inline bool readsAsNumbers(ColumnKind kind) { return kind == ColumnKind::number || kind == ColumnKind::datetime; }

const char* columnKindName(ColumnKind kind);  // "unknown" for unset or any other value

struct DataView {
  // Identity of "no element type": matches nothing a column can hold.
  struct NoElement {};

  const void* data = nullptr;
  std::uint64_t count = 0;
  std::uint64_t elementSize = 0;
  std::type_index elementType = typeid(NoElement);
  ColumnKind kind = ColumnKind::unset;
  // String columns attached under the "skip" policy: 1 for each row whose value is missing (its
  // string is empty); null when no value is missing.
  const std::uint8_t* missing = nullptr;

  template <class T>
  static DataView over(const T* first, std::uint64_t n, ColumnKind kind) {
    DataView v;
    v.data = first;
    v.count = n;
    v.elementSize = sizeof(T);
    v.elementType = typeid(T);
    v.kind = kind;
    return v;
  }

  template <class T>
  bool holds() const { return elementType == std::type_index(typeid(T)); }

  // Typed access; the type must be exactly the view's element type.
  template <class T>
  std::span<const T> elementsAs() const {
    if (!holds<T>()) throw std::runtime_error("DataView type mismatch");
    return {static_cast<const T*>(data), static_cast<std::size_t>(count)};
  }
};

}  // namespace Tarquell
