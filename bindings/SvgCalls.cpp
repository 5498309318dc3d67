// Vector output of a Plot: the command list as an SVG document.
#include "SvgCalls.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Docstrings.h"
#include "FileObjectWrite.h"
#include "EngineOptions.h"
#include "PathArgument.h"
#include "PlotLock.h"
#include "RenderCalls.h"
#include "Warnings.h"
#include "render/OutputFile.h"
#include "svg/SvgWriter.h"

namespace py = pybind11;

namespace Tarquell {

namespace {

std::string svgOf(PyPlot& plot, const char* caller, std::vector<std::string>& warnings) {
  PlotLock lock(plot);
  WorkBudget budget(maxWorkOf(plot));
  StbTextEngine* engine = nullptr;
  const CommandList list = renderPlot(plot, caller, warnings, &budget, &engine);
  py::gil_scoped_release release;
  return renderSvg(list, *engine, &budget);
}

py::str toSvg(PyPlot& plot) {
  std::vector<std::string> warnings;
  const std::string svg = svgOf(plot, "to_svg", warnings);
  py::str result(svg);
  emitWarnings(warnings);
  return result;
}

// The document declares UTF-8, so a text stream must encode in UTF-8 (or hold str, as StringIO
// does with no encoding at all); anything else would write a file that does not parse.
void requireUtf8Stream(py::handle stream) {
  const py::object encoding = py::getattr(stream, "encoding", py::none());
  if (encoding.is_none()) return;
  const std::string name = encoding.cast<std::string>();
  const std::string canonical = py::module_::import("codecs").attr("lookup")(encoding).attr("name").cast<std::string>();
  if (canonical != "utf-8") {
    throw py::value_error("write_svg() text stream encodes as '" + name +
                          "', but SVG documents are UTF-8; open it with encoding='utf-8' or in binary mode");
  }
}

// A path (str, bytes, os.PathLike) is written whole, as write_png writes; a file object gets
// one write() with the document, as text for a text stream and as UTF-8 bytes otherwise.
void writeSvgTo(PyPlot& plot, py::handle target) {
  const std::optional<std::string> path = outputPathArgument(target, "write_svg", "file object");
  const bool textStream = !path && py::isinstance(target, py::module_::import("io").attr("TextIOBase"));
  if (textStream) requireUtf8Stream(target);  // before any work, like a bad path
  std::vector<std::string> warnings;
  const std::string svg = svgOf(plot, "write_svg", warnings);
  if (path) {
    py::gil_scoped_release release;  // opening a FIFO waits for its reader
    writeOutputFile(std::filesystem::path(*path),
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()),
                    "writeSvg");
  } else if (textStream) {
    py::str text(svg);
    const std::size_t characters = static_cast<std::size_t>(PyUnicode_GetLength(text.ptr()));
    writeWholeToFileObject(target, text, characters, "write_svg", "characters");
  } else {
    writeWholeToFileObject(target, py::bytes(svg), svg.size(), "write_svg");
  }
  emitWarnings(warnings);
}

}  // namespace

void registerSvgCalls(py::class_<PyPlot>& plotClass) {
  plotClass.def("to_svg", &toSvg, doc::kToSvg);
  plotClass.def("toSvg", &toSvg, doc::kAliasToSvg);
  plotClass.def("write_svg", &writeSvgTo, py::arg("output"), doc::kWriteSvg);
  plotClass.def("writeSvg", &writeSvgTo, py::arg("output"), doc::kAliasWriteSvg);
}

}  // namespace Tarquell
