#pragma once
// Attaching columns: NumPy arrays, Python sequences, and objects of other libraries read by
// position (__array__, the Arrow PyCapsule interface, typed buffers).
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <vector>

#include "ColumnMessages.h"
#include "HeldColumn.h"
#include "PyPlot.h"

namespace Tarquell {

// Plot.with_data: converts `data` once, then stores it under `datasetField` ("dataset.field").
void attachColumn(PyPlot& plot, const std::string& datasetField, pybind11::handle data);

// Whether the template's dataset `dataset` has "missing": "skip" (its missing numbers are kept
// as NaN when attached).
bool skipsMissing(const TemplateDocument& document, std::string_view dataset);

// Converts `data` into storage the Plot can own or hold; nothing is stored yet.
HeldColumn convertColumn(pybind11::handle data, const ColumnContext& context);

// A pandas Series' index, kept with its column to warn about pairing by position; empty for
// anything else.
pybind11::object pandasIndexOf(pybind11::handle data);

// Stores `column` under `datasetField`, releasing the storage of the column it replaces.
void storeColumn(PyPlot& plot, std::string_view datasetField, HeldColumn column);
void storeColumn(PyPlot& plot, const DatasetKey& key, HeldColumn column);

// One warning per dataset holding two columns from pandas Series whose indexes differ: they are
// paired by position, which is rarely what the caller meant. Needs the GIL.
std::vector<std::string> pandasIndexWarnings(const PyPlot& plot);

// Points every view at its storage as it is now: a held NumPy array may have been resized or
// reshaped since it was attached. Needs the GIL; every render calls it first.
void refreshHeldViews(PyPlot& plot);

}  // namespace Tarquell
