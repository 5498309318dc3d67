#pragma once
// Helpers shared by the layer tests: exact error checks and small column builders.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "bind/BoundIR.h"
#include "ExpectThrow.h"
#include "bind/DataView.h"

namespace layers_test {

using ::expectRuntimeError;
using ::expectThrow;

template <class T>
Tarquell::DataView numberColumn(const std::vector<T>& v) {
  return Tarquell::DataView::over<T>(v.data(), v.size(), Tarquell::ColumnKind::number);
}

inline Tarquell::DataView stringColumn(const std::vector<std::string>& v) {
  return Tarquell::DataView::over<std::string>(v.data(), v.size(), Tarquell::ColumnKind::string);
}

}  // namespace layers_test
