#pragma once
// Columns offered through the Arrow PyCapsule interface (__arrow_c_stream__ / __arrow_c_array__).
#include <pybind11/pybind11.h>

#include "ColumnMessages.h"
#include "HeldColumn.h"

namespace Tarquell {

// True when `data` offers an Arrow stream or array.
bool offersArrow(pybind11::handle data);

// Copies every chunk of the column into owned storage: integers, floats and booleans as
// float64, strings (plain, large, view and dictionary-encoded) as strings. Nulls, dates and
// other types are refused with the column messages.
HeldColumn readArrowColumn(pybind11::handle data, const ColumnContext& context);

}  // namespace Tarquell
