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
  return encodePng(renderWithOptions(list, *engine, options, caller, &budget));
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

}  // namespace Tarquell
