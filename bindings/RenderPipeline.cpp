#include "RenderPipeline.h"

#include <unordered_set>

#include "bind/BoundIR.h"
#include "bind/ColumnDiagnostics.h"
#include "render/MissingGlyphs.h"
#include "resolve/ResolvePlot.h"
#include "scene/LowerPlotIR.h"
#include "spec/CompileTemplate.h"
#include "template/DuplicateKeys.h"
#include "template/UnknownKeys.h"
#include "text/RegisterFonts.h"

namespace Tarquell {
namespace {

void addDistinct(std::vector<std::string>& warnings, std::vector<std::string> found) {
  std::unordered_set<std::string> seen(warnings.begin(), warnings.end());
  for (std::string& message : found) {
    if (seen.insert(message).second) warnings.push_back(std::move(message));
  }
}

}  // namespace

CommandList runPipeline(const rapidjson::Value& document, const DatasetStore& datasets, ITextEngine& engine,
                        std::vector<std::string>* warnings) {
  // Fonts first: a bad "fonts" entry is reported before any other template error.
  registerFonts(engine, document);
  if (warnings) {
    addDistinct(*warnings, findDuplicateKeys(document));
    addDistinct(*warnings, findUnknownKeys(document));
  }
  const PlotSpec spec = compileTemplateToSpec(document);
  if (warnings) {
    addDistinct(*warnings, findUndeclaredColumns(spec, datasets));
    addDistinct(*warnings, findLayersWithoutColumns(spec, datasets));
  }
  const BoundIR bound = buildBoundIR(spec, datasets);
  // Lowering takes the resolved plot's marker positions over instead of copying them.
  CommandList list = lowerPlotIR(resolvePlotIR(spec, bound, &engine));
  if (warnings) addDistinct(*warnings, findMissingGlyphs(list, engine));
  return list;
}

}  // namespace Tarquell
