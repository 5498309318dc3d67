#include "RenderPipeline.h"

#include "bind/BoundIR.h"
#include "resolve/ResolvePlot.h"
#include "scene/LowerPlotIR.h"
#include "spec/CompileTemplate.h"
#include "text/RegisterFonts.h"

namespace Tarquell {

CommandList runPipeline(const rapidjson::Value& document, const DatasetStore& datasets, ITextEngine& engine) {
  // Fonts first: a bad "fonts" entry is reported before any other template error.
  registerFonts(engine, document);
  const PlotSpec spec = compileTemplateToSpec(document);
  const BoundIR bound = buildBoundIR(spec, datasets);
  return lowerPlotIR(resolvePlotIR(spec, bound, &engine));
}

}  // namespace Tarquell
