#include "RenderPipeline.h"

#include <unordered_set>

#include "bind/BoundIR.h"
#include "bind/ColumnDiagnostics.h"
#include "render/MissingGlyphs.h"
#include "resolve/ResolvePlot.h"
#include "resolve/ResolvedWork.h"
#include "scene/LowerPlotIR.h"
#include "spec/CompileTemplate.h"
#include "template/DuplicateKeys.h"
#include "template/UnknownKeys.h"
#include "text/CountedTextEngine.h"
#include "text/RegisterFonts.h"
#include "text/ThemeFiles.h"

namespace Tarquell {
namespace {

// A template with thousands of mistakes gets a readable list, not thousands of lines.
constexpr std::size_t kMaxWarningsPerKind = 20;

void addDistinct(std::vector<std::string>& warnings, std::vector<std::string> found, const char* kind) {
  std::unordered_set<std::string> seen(warnings.begin(), warnings.end());
  std::size_t added = 0, left = 0;
  for (std::string& message : found) {
    if (added == kMaxWarningsPerKind) {
      ++left;  // counted, not compared: a huge template must not cost a set of all its messages
    } else if (seen.insert(message).second) {
      warnings.push_back(std::move(message));
      ++added;
    }
  }
  if (left > 0) warnings.push_back(std::to_string(left) + " more " + kind + " not listed");
}

}  // namespace

CommandList runPipeline(const rapidjson::Value& document, const DatasetStore& datasets, ITextEngine& engine,
                        std::vector<std::string>* warnings, const PipelineLimits& limits) {
  // Fonts first: a bad "fonts" entry is reported before any other template error.
  registerFonts(engine, document, limits.fontRoot);
  if (warnings) {
    addDistinct(*warnings, findDuplicateKeys(document), "duplicate template keys");
    addDistinct(*warnings, findUnknownKeys(document), "unknown template keys");
  }
  const PlotSpec spec = compileTemplateToSpec(document, themeFileReader(limits.fontRoot));
  if (warnings) {
    addDistinct(*warnings, findUndeclaredColumns(spec, datasets), "undeclared columns");
    addDistinct(*warnings, findLayersWithoutColumns(spec, datasets), "layers without columns");
    addDistinct(*warnings, findChannelsWithoutColumns(spec, datasets), "mapped fields without columns");
  }
  const BoundIR bound = buildBoundIR(spec, datasets);
  if (warnings) {
    std::vector<std::string> skipped;
    for (const SkippedRows& layer : bound.skipped) skipped.push_back(skippedRowsMessage(layer));
    addDistinct(*warnings, std::move(skipped), "layers with rows left out");
  }
  PlotIR resolved;
  if (limits.budget) {
    // Every layer reads its dataset's rows once at least.
    std::uint64_t rows = 0;
    for (const BoundLayer& layer : bound.layers) {
      std::visit(
          [&](const auto& binding) {
            // A layer may draw without a dataset (a text or rule layer of fixed values).
            if constexpr (requires { binding.datasetIndex.has_value(); }) {
              if (binding.datasetIndex) rows += bound.datasets[*binding.datasetIndex].rowCount;
            } else {
              rows += bound.datasets[binding.datasetIndex].rowCount;
            }
          },
          layer.binding);
    }
    limits.budget->charge(rows);
    CountedTextEngine counted(engine, *limits.budget);
    resolved = resolvePlotIR(spec, bound, &counted);
    limits.budget->charge(resolvedWork(resolved));
  } else {
    resolved = resolvePlotIR(spec, bound, &engine);
  }
  // Lowering takes the resolved plot's marker positions over instead of copying them.
  CommandList list = lowerPlotIR(std::move(resolved));
  if (warnings) addDistinct(*warnings, findMissingGlyphs(list, engine), "texts with missing characters");
  return list;
}

}  // namespace Tarquell
