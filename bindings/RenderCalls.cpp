#include "RenderCalls.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "CommandExport.h"
#include "DataIngestion.h"
#include "ErrorNotes.h"
#include "FallbackFont.h"
#include "FileObjectWrite.h"
#include "EngineOptions.h"
#include "PathArgument.h"
#include "PlotLock.h"
#include "RasterOptions.h"
#include "RenderPipeline.h"
#include "Warnings.h"
#include "render/CpuRenderer.h"
#include "render/OutputFile.h"
#include "render/PngOutput.h"
#include "render/PngPhys.h"
#include "template/MessageText.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

constexpr const char* kPngWriter = "CpuRenderer::writePng";

// The Plot's own engine, else one of the fallback font (made again when the fallback changed).
StbTextEngine& engineFor(PyPlot& plot, const char* caller) {
  if (plot.ownEngine) return *plot.ownEngine;
  const std::string* fallback = fallbackFontPath();
  if (fallback == nullptr) {
    plot.fallbackEngine.reset();
    throw py::value_error(std::string(caller) +
                          "() requires a default font in Python; call set_default_font(path_to_ttf) first");
  }
  if (!plot.fallbackEngine || plot.fallbackEnginePath != *fallback) {
    plot.fallbackEngine.reset();
    plot.fallbackEngine = std::make_unique<StbTextEngine>(std::filesystem::path(*fallback));
    plot.fallbackEnginePath = *fallback;
  }
  return *plot.fallbackEngine;
}


// The PNG bytes write_png writes; empty when the image is too large for the encoder.
std::vector<std::uint8_t> renderPng(PyPlot& plot, const char* caller, std::vector<std::string>& warnings,
                                    const RasterOptions& options) {
  WorkBudget budget(maxWorkOf(plot));
  StbTextEngine* engine = nullptr;
  const CommandList list = renderPlot(plot, caller, warnings, &budget, &engine);
  py::gil_scoped_release release;
  // Recorded only when asked for, so that a plain image keeps its bytes.
  const PngOptions pngOptions =
      (list.hints.dpi || options.scale != 1.0)
          ? withPhys(static_cast<double>(list.hints.dpi.value_or(96)) * options.scale)
          : PngOptions{};
  return encodePng(renderWithOptions(list, *engine, options, caller, &budget), pngOptions);
}

// Whether a path's name promises something other than PNG: an extension other than ".png"
// (in any case; "fig.png.txt" is not a PNG name) on a regular or new file. Pipes, devices
// and /dev/stdout carry no format in their names.
bool namesOtherFormat(const std::string& path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return false;
  std::string extension = std::filesystem::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension != ".png";
}

}  // namespace

std::optional<bool> antialiasArgument(py::handle value, const char* caller) {
  if (value.is_none()) return std::nullopt;
  bool result = false;
  py::detail::make_caster<bool> caster;
  if (!caster.load(value, true)) {
    throw py::type_error(std::string(caller) + "() antialias must be a bool or None, not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  result = static_cast<bool>(caster);
  return result;
}

CommandList renderPlot(PyPlot& plot, const char* caller, std::vector<std::string>& warnings, WorkBudget* budget,
                       StbTextEngine** engineUsed) {
  StbTextEngine& engine = engineFor(plot, caller);
  if (engineUsed != nullptr) *engineUsed = &engine;
  refreshHeldViews(plot);  // reads the held arrays' buffers, so before the GIL goes
  PipelineLimits limits{fontRootOf(plot), budget};
  std::optional<WorkBudget> own;
  if (!budget) limits.budget = &own.emplace(maxWorkOf(plot));
  const std::vector<std::string> indexWarnings = pandasIndexWarnings(plot);
  warnings.insert(warnings.end(), indexWarnings.begin(), indexWarnings.end());
  try {
    py::gil_scoped_release release;
    return runPipeline(plot.document, plot.datasets, engine, &warnings, limits);
  } catch (const std::runtime_error& e) {
    // Only the engine's own errors; an exception already meant for Python goes as it is.
    if (dynamic_cast<const py::builtin_exception*>(&e) != nullptr) throw;
    const std::vector<std::string> notes = renderErrorNotes(plot, e.what());
    if (notes.empty()) throw;
    raiseWithNotes(e, notes);
  }
}

void setDefaultFont(PyPlot& plot, const std::string& fontPath) {
  plot.textEngine = nullptr;
  plot.ownEngine.reset();  // every font of the old engine is forgotten, also when the new one fails
  plot.ownEngine = std::make_unique<StbTextEngine>(std::filesystem::path(fontPath));
  plot.textEngine = plot.ownEngine.get();
  plot.defaultFontPath = fontPath;
}

py::dict getCommands(PyPlot& plot) {
  PlotLock lock(plot);
  std::vector<std::string> warnings;
  const CommandList list = renderPlot(plot, "get_commands", warnings);
  py::dict commands = exportCommandList(list);
  emitWarnings(warnings);
  return commands;
}

void writePngTo(PyPlot& plot, py::handle target, const RasterOptions& options) {
  // The target is checked before anything is rendered or written.
  const std::optional<std::string> path = outputPathArgument(target, "write_png", "binary file object");
  std::vector<std::string> warnings;
  if (path && namesOtherFormat(*path)) {
    warnings.push_back("write_png() writes PNG data, but " + quotedForMessage(*path) + " does not end in '.png'; write_svg() writes SVG");
  }
  std::vector<std::uint8_t> png;
  {
    PlotLock lock(plot);
    png = renderPng(plot, "write_png", warnings, options);
  }
  if (path) {
    py::gil_scoped_release release;  // opening a FIFO waits for its reader
    if (png.empty()) throw std::runtime_error(std::string(kPngWriter) + ": failed to write " + quotedForMessage(*path));
    writeOutputFile(std::filesystem::path(*path), png, kPngWriter);
  } else {
    if (png.empty()) throw std::runtime_error(std::string(kPngWriter) + ": image is too large to encode");
    writeWholeToFileObject(target, py::bytes(reinterpret_cast<const char*>(png.data()), png.size()), png.size(),
                           "write_png");
  }
  emitWarnings(warnings);
}

py::bytes toPng(PyPlot& plot, const RasterOptions& options) {
  std::vector<std::string> warnings;
  std::vector<std::uint8_t> png;
  {
    PlotLock lock(plot);
    png = renderPng(plot, "to_png", warnings, options);
  }
  if (png.empty()) throw std::runtime_error(std::string(kPngWriter) + ": image is too large to encode");
  py::bytes result(reinterpret_cast<const char*>(png.data()), png.size());
  emitWarnings(warnings);
  return result;
}

py::object reprPng(PyPlot& plot) {
  {
    PlotLock lock(plot);
    if (!plot.ownEngine && fallbackFontPath() == nullptr) return py::none();
  }
  return toPng(plot, RasterOptions{});
}

namespace {
bool notebookHidpi = true;
}  // namespace

void setNotebookHidpi(bool enabled) { notebookHidpi = enabled; }

py::object reprMimebundle(PyPlot& plot, py::handle include, py::handle exclude) {
  const auto wanted = [&](const char* mime) {
    const py::str key(mime);
    if (!include.is_none() && !py::bool_(include.attr("__contains__")(key))) return false;
    return exclude.is_none() || !py::bool_(exclude.attr("__contains__")(key));
  };
  py::dict data, metadata;
  {
    PlotLock lock(plot);
    if (!plot.ownEngine && fallbackFontPath() == nullptr) return py::none();
  }
  if (!wanted("image/png")) return py::make_tuple(data, metadata);
  if (!notebookHidpi) {
    data["image/png"] = toPng(plot, RasterOptions{});
    return py::make_tuple(data, metadata);
  }
  // Twice the pixels, smoothed, shown at the figure's own size: sharp on HiDPI screens.
  std::uint32_t width = 0, height = 0;
  std::vector<std::string> warnings;
  std::vector<std::uint8_t> png;
  {
    PlotLock lock(plot);
    WorkBudget budget(maxWorkOf(plot));
    StbTextEngine* engine = nullptr;
    const CommandList list = renderPlot(plot, "_repr_mimebundle_", warnings, &budget, &engine);
    width = list.width;
    height = list.height;
    const RasterOptions options{2.0, true};
    py::gil_scoped_release release;
    png = encodePng(renderWithOptions(list, *engine, options, "_repr_mimebundle_", &budget),
                    withPhys(static_cast<double>(list.hints.dpi.value_or(96)) * 2.0));
  }
  if (png.empty()) throw std::runtime_error(std::string(kPngWriter) + ": image is too large to encode");
  data["image/png"] = py::bytes(reinterpret_cast<const char*>(png.data()), png.size());
  py::dict size;
  size["width"] = width;
  size["height"] = height;
  metadata["image/png"] = size;
  emitWarnings(warnings);
  return py::make_tuple(data, metadata);
}

}  // namespace Tarquell
