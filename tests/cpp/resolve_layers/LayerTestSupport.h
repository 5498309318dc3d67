#pragma once
// Helpers shared by the layer tests: exact error checks and small column builders.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "bind/BoundIR.h"
#include "bind/DataView.h"

namespace layers_test {

// Runs f and checks that it throws exactly an E whose message is `message`.
template <class E, class F>
void expectThrow(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no exception; expected: " << message;
  } catch (const std::exception& e) {
    EXPECT_EQ(typeid(e), typeid(E)) << "message: " << e.what();
    EXPECT_EQ(std::string(e.what()), message);
  }
}

template <class F>
void expectRuntimeError(F&& f, const std::string& message) {
  expectThrow<std::runtime_error>(std::forward<F>(f), message);
}

template <class T>
Tarquell::DataView numberColumn(const std::vector<T>& v) {
  return Tarquell::DataView::over<T>(v.data(), v.size(), Tarquell::ColumnKind::number);
}

inline Tarquell::DataView stringColumn(const std::vector<std::string>& v) {
  return Tarquell::DataView::over<std::string>(v.data(), v.size(), Tarquell::ColumnKind::string);
}

}  // namespace layers_test
