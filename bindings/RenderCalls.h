#pragma once
#include <optional>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "PyPlot.h"
#include "RasterOptions.h"
#include "scene/CommandList.h"
#include "scene/WorkBudget.h"

namespace Tarquell {

// The Plot's command list, computed without the GIL; the caller holds the Plot's lock. Draws
// with the Plot's default font, else the process-wide fallback font; fails with "<caller>()
// requires a default font ..." without either. Warnings are added to `warnings`; the engine
// used is given in `engineUsed`, for drawing the list. The work is charged to `budget`, which
// the caller goes on charging for what it does with the list; without one, to a budget of the
// Plot's limit (EngineOptions.h) for this call alone.
CommandList renderPlot(PyPlot& plot, const char* caller, std::vector<std::string>& warnings,
                       WorkBudget* budget = nullptr, StbTextEngine** engineUsed = nullptr);

// Replaces the Plot's text engine; a failure leaves the Plot without one.
void setDefaultFont(PyPlot& plot, const std::string& fontPath);

// The renders. Each holds the Plot's lock and runs the pipeline and the PNG encoder without the
// GIL; the warnings it finds are raised before it returns.
pybind11::dict getCommands(PyPlot& plot);
// `target`: a path (str, bytes, os.PathLike) or a binary file object with write().
// Warns when a path does not end in ".png" (the file is PNG all the same).
void writePngTo(PyPlot& plot, pybind11::handle target, const RasterOptions& options);
pybind11::bytes toPng(PyPlot& plot, const RasterOptions& options);
// Jupyter's inline image: None while the Plot has no default font and no fallback is set.
pybind11::object reprPng(PyPlot& plot);

// (data, metadata) for Jupyter: a PNG at twice the figure's pixels, anti-aliased, with the
// figure's width and height as its display size; the plain _repr_png_ bytes instead after
// setNotebookHidpi(false). None while no default font is set.
pybind11::object reprMimebundle(PyPlot& plot, pybind11::handle include, pybind11::handle exclude);
void setNotebookHidpi(bool enabled);

// The antialias argument of write_png and to_png: None (the template decides) or a bool;
// TypeError "<caller>() antialias must be a bool or None, not <type>" otherwise.
std::optional<bool> antialiasArgument(pybind11::handle value, const char* caller);

}  // namespace Tarquell
