#pragma once
// Every resolution failure is a std::runtime_error that names the stage first.
#include <stdexcept>
#include <string>

namespace Tarquell {

[[noreturn]] inline void failResolve(const std::string& message) {
  throw std::runtime_error("resolvePlotIR: " + message);
}

}  // namespace Tarquell
