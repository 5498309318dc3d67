/*
 * Lets each Plot carry its own font root and render work limit, falling back to module-wide
 * defaults held in one mutex-guarded Defaults object. Setters validate their Python argument
 * first, then store under the plot's lock or the defaults' mutex. fontRootOf and maxWorkOf give
 * the plot's value when set, otherwise a copy of the current default, so a changed default reaches
 * every later render of plots without their own. registerEngineOptions binds each Plot setter
 * under a snake_case and a camelCase name sharing one lambda.
 */
#include "EngineOptions.h"

#include <mutex>
#include <string>

#include "PathArgument.h"
#include "PlotLock.h"
#include "template/MessageText.h"

namespace py = pybind11;

namespace Tarquell {

namespace {

// The R"doc( delimiter lets these texts contain )" freely. The two error messages are quoted word
// for word, so font resolution has to keep them.
constexpr const char* kSetFontRoot = R"doc(Resolve the template's font paths inside one folder.

Every "fonts" path of the template is then taken relative to that folder; an absolute path,
a ".." or a link that leads out of it fails with "font path leaves the font root at
'fonts[N].path'", and every other failure (missing, unreadable, not a font, a device or a
FIFO) reads "font file not available at 'fonts[N].path'", so a template learns nothing about
the file system. set_default_font is not restricted.

Args:
    path: an existing folder (str, bytes or os.PathLike), or None to use the module default
        (set_default_font_root).

Returns:
    This Plot.

Raises:
    ValueError: path is not an existing folder.)doc";

// The unit rules and the 10**8 figure for the examples are promises; changes to work counting
// should keep them true.
constexpr const char* kSetMaxWork = R"doc(Limit the work one render of this Plot may do.

Work is counted where it is done, in units: one per row read, per glyph laid out or drawn, per
tick and per bin, and one per pixel each drawn primitive covers. A render over the limit stops
within milliseconds with RuntimeError "render work budget exceeded (N units)", and no output
file is touched. The figures of the examples need well under 10**8 units.

Args:
    units: a non-negative int, or None to use the module default (set_default_max_work).

Returns:
    This Plot.)doc";

constexpr const char* kSetDefaultFontRoot = R"doc(Set the font root of every Plot without its own.

See Plot.set_font_root. Plots read the default at each render, so a change applies at once.

Args:
    path: an existing folder (str, bytes or os.PathLike), or None for no font root.

Returns:
    None.

Raises:
    ValueError: path is not an existing folder.)doc";

constexpr const char* kSetDefaultMaxWork = R"doc(Set the work limit of every Plot without its own.

See Plot.set_max_work. Plots read the default at each render, so a change applies at once.

Args:
    units: a non-negative int, or None for no limit.

Returns:
    None.)doc";

// The module's defaults; a Plot reads them at each render, so a change applies at once.
struct Defaults {
  // Guards both fields; every read and write in this file takes it.
  std::mutex mutex;
  std::optional<std::filesystem::path> fontRoot;
  std::optional<std::uint64_t> maxWork;
};

// A function-local static is built on first call, which C++ makes thread-safe, and does not depend
// on the order in which other files' statics are initialised.
Defaults& defaults() {
  static Defaults d;
  return d;
}

// An absolute folder, so that a later change of the working directory does not move the root.
std::optional<std::filesystem::path> fontRootArgument(py::handle value, const char* caller) {
  if (value.is_none()) return std::nullopt;
  const std::filesystem::path path(pathArgument(value, caller));
  std::error_code ec;
  // The error-code overloads never throw; any failure falls through to the same ValueError as a
  // missing folder. The message quotes the path as given, not its absolute form.
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec || !std::filesystem::is_directory(absolute, ec)) {
    throw py::value_error(std::string(caller) + "() needs an existing folder, not " +
                          quotedForMessage(path.native()));
  }
  return absolute;
}

std::optional<std::uint64_t> maxWorkArgument(py::handle value, const char* caller) {
  if (value.is_none()) return std::nullopt;
  // bool is a subclass of int in Python, so without this check True would pass as 1 unit.
  if (!PyLong_Check(value.ptr()) || PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(caller) + "() takes an int or None, not " + Py_TYPE(value.ptr())->tp_name);
  }
  int overflow = 0;
  // Out of range, this returns -1 and sets overflow to +1 or -1 without raising, so -1 with a
  // Python error set is the only real failure.
  const long long units = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
  if (units == -1 && PyErr_Occurred()) throw py::error_already_set();
  // Example: -5 gives units -5 and overflow 0, a ValueError; 2**70 gives overflow 1 and is kept as
  // UINT64_MAX.
  if (overflow < 0 || (overflow == 0 && units < 0)) {
    throw py::value_error(std::string(caller) + "() needs a non-negative number of work units");
  }
  // Beyond 2^63 is no limit that a render could reach.
  return overflow > 0 ? UINT64_MAX : static_cast<std::uint64_t>(units);
}

}  // namespace

std::optional<std::filesystem::path> defaultFontRoot() {
  const std::lock_guard lock(defaults().mutex);
  return defaults().fontRoot;
}

std::optional<std::filesystem::path> fontRootOf(const PyPlot& plot) {
  // The plot's own root wins; the default is copied out under the lock, so no reference into
  // Defaults outlives it.
  if (plot.fontRoot) return plot.fontRoot;
  const std::lock_guard lock(defaults().mutex);
  return defaults().fontRoot;
}

std::optional<std::uint64_t> maxWorkOf(const PyPlot& plot) {
  // Same order as the font root: the plot's limit, otherwise a copy of the default taken under the
  // mutex.
  if (plot.maxWork) return plot.maxWork;
  const std::lock_guard lock(defaults().mutex);
  return defaults().maxWork;
}

void registerEngineOptions(py::module_& m, py::class_<PyPlot>& plotClass) {
  auto setFontRoot = [](PyPlot& plot, py::handle path) -> PyPlot& {
    // The argument is checked before the plot is locked, so a bad argument raises and the plot
    // keeps its previous root.
    auto root = fontRootArgument(path, "set_font_root");
    PlotLock lock(plot);
    plot.fontRoot = std::move(root);
    return plot;
  };
  // reference makes pybind11 hand back the existing Python object for the returned Plot, so
  // chained calls act on the same object.
  plotClass.def("set_font_root", setFontRoot, py::arg("path"), py::return_value_policy::reference, kSetFontRoot);
  plotClass.def("setFontRoot", setFontRoot, py::arg("path"), py::return_value_policy::reference,
                "Alias of set_font_root.");

  auto setMaxWork = [](PyPlot& plot, py::handle units) -> PyPlot& {
    const auto limit = maxWorkArgument(units, "set_max_work");
    PlotLock lock(plot);
    plot.maxWork = limit;
    return plot;
  };
  plotClass.def("set_max_work", setMaxWork, py::arg("units"), py::return_value_policy::reference, kSetMaxWork);
  plotClass.def("setMaxWork", setMaxWork, py::arg("units"), py::return_value_policy::reference,
                "Alias of set_max_work.");

  // The module setters validate first too, then replace the default under the mutex; plots without
  // their own value use it at their next render.
  m.def(
      "set_default_font_root",
      [](py::handle path) {
        auto root = fontRootArgument(path, "set_default_font_root");
        const std::lock_guard lock(defaults().mutex);
        defaults().fontRoot = std::move(root);
      },
      py::arg("path"), kSetDefaultFontRoot);
  m.def(
      "set_default_max_work",
      [](py::handle units) {
        const auto limit = maxWorkArgument(units, "set_default_max_work");
        const std::lock_guard lock(defaults().mutex);
        defaults().maxWork = limit;
      },
      py::arg("units"), kSetDefaultMaxWork);
}

}  // namespace Tarquell
