#include "RasterOptions.h"

#include "scene/ScaleCommands.h"

namespace Tarquell {

Canvas renderWithOptions(const CommandList& list, const StbTextEngine& engine, double scale, bool antialias,
                         const char* caller) {
  const RenderOptions options{antialias};
  // Scale 1 draws the very list, so its bytes are those of a call without options.
  if (scale == 1.0) return renderCommandList(list, engine, options);
  return renderCommandList(scaleCommands(list, scale, caller), engine, options);
}

}  // namespace Tarquell
