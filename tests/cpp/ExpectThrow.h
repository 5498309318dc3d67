#pragma once
// Exact error checks shared by the C++ tests: the exception type and the whole message.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>

// Runs `f` and checks that it throws exactly `E` (not a subclass) with exactly `message`.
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
