#pragma once
// Typed reading of numeric columns: the element type is dispatched once per column, then a tight
// loop runs over a typed span, so the per-row work inlines and allocates nothing.
#include <cmath>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

#include "bind/DataView.h"

namespace Tarquell::columns {

template <class... Ts>
struct TypeList {};

// Every element type a numeric column may hold (the fixed-width integers are aliases of these).
using NumericElementTypes = TypeList<float, double, long double, char, signed char, unsigned char, short,
                                     unsigned short, int, unsigned int, long, unsigned long, long long,
                                     unsigned long long>;

template <class F, class... Ts>
bool visitAs(const DataView& view, F& f, TypeList<Ts...>) {
  return ((view.holds<Ts>() ? (f(view.elementsAs<Ts>()), true) : false) || ...);
}

// Calls f(std::span<const T>) with the view's element type; false when it is not a numeric type.
template <class F>
bool visitNumeric(const DataView& view, F&& f) {
  return visitAs(view, f, NumericElementTypes{});
}

// Message builders of readNumericField, kept out of line so the loops stay small.
[[noreturn]] void throwExpectedNumeric(std::string_view path);
[[noreturn]] void throwUnsupportedNumericType(std::string_view path);
[[noreturn]] void throwNullNumericBuffer(std::string_view path);
[[noreturn]] void throwNonFiniteNumeric(std::string_view path);

// Reads a column exactly as readNumericField does (same checks, same messages, same order) and hands
// every converted value to sink(row, value) in row order instead of storing it.
template <class Sink>
void readNumeric(const DataView& view, std::string_view path, Sink&& sink) {
  if (!readsAsNumbers(view.kind)) throwExpectedNumeric(path);
  const bool known = visitNumeric(view, [&](auto span) {
    using T = std::remove_cv_t<typename decltype(span)::element_type>;
    const std::size_t n = span.size();
    if (n != 0 && span.data() == nullptr) throwNullNumericBuffer(path);
    const T* p = span.data();
    if constexpr (std::is_floating_point_v<T>) {
      for (std::size_t i = 0; i < n; ++i) {
        const double v = static_cast<double>(p[i]);
        if (!std::isfinite(v)) throwNonFiniteNumeric(path);
        sink(i, v);
      }
    } else {
      for (std::size_t i = 0; i < n; ++i) sink(i, static_cast<double>(p[i]));
    }
  });
  if (!known) throwUnsupportedNumericType(path);
}

}  // namespace Tarquell::columns
