#pragma once
// Options that make a template from someone else safe to render: the folder its font paths
// are resolved in, and how much work one render may do. Each Plot may set its own; Plots
// without one take the module's default.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "PyPlot.h"

namespace Tarquell {

// The folder the Plot's template fonts are resolved in, if any.
std::optional<std::filesystem::path> fontRootOf(const PyPlot& plot);
// The module-wide font root (set_default_font_root), for calls without a Plot.
std::optional<std::filesystem::path> defaultFontRoot();
// The most work units one render of the Plot may do, if limited.
std::optional<std::uint64_t> maxWorkOf(const PyPlot& plot);

void registerEngineOptions(pybind11::module_& m, pybind11::class_<PyPlot>& plotClass);

}  // namespace Tarquell
