// Vector output of a Plot: the command list as an SVG document.
#include "SvgCalls.h"

#include <filesystem>
#include <span>
#include <string>

#include "RenderPipeline.h"
#include "render/OutputFile.h"
#include "svg/SvgWriter.h"

namespace py = pybind11;

namespace Tarquell {

namespace {

std::string svgOf(PyPlot& plot, const char* caller) {
  if (!plot.ownEngine) {
    throw py::value_error(std::string(caller) +
                          "() requires a default font in Python; call set_default_font(path_to_ttf) first");
  }
  const CommandList list = runPipeline(plot.document, plot.datasets, *plot.ownEngine);
  return renderSvg(list, *plot.ownEngine);
}

// A path (str or os.PathLike) is written whole; an object with write() gets the document
// as text when it is a text stream and as UTF-8 bytes otherwise.
void writeSvgTo(PyPlot& plot, const py::object& target) {
  const bool isPath = py::isinstance<py::str>(target) || py::hasattr(target, "__fspath__");
  if (!isPath && !py::hasattr(target, "write")) {
    throw py::type_error("write_svg() output must be a path or a file object with write()");
  }
  const std::string svg = svgOf(plot, "write_svg");
  if (isPath) {
    const std::string path = py::module_::import("os").attr("fspath")(target).cast<std::string>();
    writeOutputFile(std::filesystem::path(path),
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()),
                    "writeSvg");
    return;
  }
  const py::object textBase = py::module_::import("io").attr("TextIOBase");
  if (py::isinstance(target, textBase)) target.attr("write")(py::str(svg));
  else target.attr("write")(py::bytes(svg));
}

}  // namespace

void registerSvgCalls(py::class_<PyPlot>& plotClass) {
  const auto toSvg = [](PyPlot& plot) { return svgOf(plot, "to_svg"); };
  plotClass.def("to_svg", toSvg);
  plotClass.def("toSvg", toSvg);
  plotClass.def("write_svg", &writeSvgTo, py::arg("output"));
  plotClass.def("writeSvg", &writeSvgTo, py::arg("output"));
}

}  // namespace Tarquell
