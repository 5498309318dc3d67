#pragma once
// Helpers for compiling small JSON texts in tests.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <stdexcept>
#include <string>

#include "spec/CompileTemplate.h"

namespace Tarquell::testing {

inline rapidjson::Document parseJson(const std::string& text) {
  rapidjson::Document doc;
  doc.Parse(text.c_str(), text.size());
  if (doc.HasParseError()) throw std::logic_error("test JSON does not parse: " + text);
  return doc;
}

inline PlotSpec compileText(const std::string& text) { return compileTemplateToSpec(parseJson(text)); }

enum class ErrorKind { runtime, invalidArgument };
// Short names for the long tables of expected errors.
constexpr ErrorKind RT = ErrorKind::runtime;
constexpr ErrorKind IA = ErrorKind::invalidArgument;

inline const char* kindName(ErrorKind kind) {
  return kind == ErrorKind::runtime ? "runtime_error" : "invalid_argument";
}

// Compiles `text` and checks that it fails with exactly `message` and the given kind.
inline void expectCompileError(const std::string& text, ErrorKind kind, const std::string& message) {
  SCOPED_TRACE(text);
  try {
    compileText(text);
    ADD_FAILURE() << "compiled without error, expected: " << message;
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(kind, ErrorKind::invalidArgument) << "got invalid_argument: " << e.what();
    EXPECT_EQ(std::string(e.what()), message);
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(kind, ErrorKind::runtime) << "got runtime_error: " << e.what();
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace Tarquell::testing
