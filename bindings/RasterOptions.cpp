#include "RasterOptions.h"

#include "render/PngOutput.h"
#include "scene/ScaleCommands.h"

namespace Tarquell {

Canvas renderWithOptions(const CommandList& list, const StbTextEngine& engine, const RasterOptions& options,
                         const char* caller, WorkBudget* budget) {
  const RenderOptions render{options.antialias.value_or(list.hints.antialias), budget, kPngWorkPerPixel};
  // Scale 1 draws the very list, so its bytes are those of a call without options.
  if (options.scale == 1.0) return renderCommandList(list, engine, render);
  return renderCommandList(scaleCommands(list, options.scale, caller), engine, render);
}

}  // namespace Tarquell
