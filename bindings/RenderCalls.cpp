#include "RenderCalls.h"

#include <filesystem>
#include <memory>

#include "CommandExport.h"
#include "RasterOptions.h"
#include "RenderPipeline.h"
#include "Warnings.h"
#include "render/CpuRenderer.h"
#include "render/PngOutput.h"

namespace py = pybind11;

namespace Tarquell {
namespace {

// The shared first half of get_commands and write_png; `caller` only words the font message.
CommandList renderPlot(PyPlot& plot, const char* caller) {
  if (!plot.ownEngine) {
    throw py::value_error(std::string(caller) +
                          "() requires a default font in Python; call set_default_font(path_to_ttf) first");
  }
  return runPipeline(plot.document, plot.datasets, *plot.ownEngine);
}

}  // namespace

void setDefaultFont(PyPlot& plot, const std::string& fontPath) {
  plot.textEngine = nullptr;
  plot.ownEngine.reset();  // every font of the old engine is forgotten, also when the new one fails
  plot.ownEngine = std::make_unique<StbTextEngine>(std::filesystem::path(fontPath));
  plot.textEngine = plot.ownEngine.get();
}

py::dict getCommands(PyPlot& plot) {
  const CommandList list = renderPlot(plot, "get_commands");
  return exportCommandList(list);
}

void writePngFile(PyPlot& plot, const std::string& outputPath, double scale, bool antialias) {
  std::string extension = std::filesystem::path(outputPath).extension().string();
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (extension != ".png") {
    warnUser("write_png() writes PNG data, but '" + outputPath + "' does not end in '.png'; write_svg() writes SVG");
  }
  const CommandList list = renderPlot(plot, "write_png");
  const Canvas canvas = renderWithOptions(list, *plot.ownEngine, scale, antialias, "write_png");
  writePng(std::filesystem::path(outputPath), canvas);
}

}  // namespace Tarquell
