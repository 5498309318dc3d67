#pragma once
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

// Runs `f` and checks that it throws exactly `E` with exactly `message`.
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
