#pragma once
// The stages every render runs afresh, from the template document to the command list.
// No Python here, so the fuzzer and the benchmarks can run the same pipeline.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "bind/DatasetStore.h"
#include "scene/CommandList.h"
#include "scene/WorkBudget.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// With `warnings`, also collects the mistakes that do not stop a render (unknown or duplicate
// template keys, columns the template does not declare, layers left without a column, text
// no font can draw), each distinct message once and at most 20 of a kind (then "<N> more
// unknown template keys not listed"). They never change the result.
// With a font root, the template's fonts are opened inside it (registerFonts); with a budget,
// rows, glyphs laid out, ticks and bins are charged to it as the stages run.
struct PipelineLimits {
  std::optional<std::filesystem::path> fontRoot;
  WorkBudget* budget = nullptr;
};

CommandList runPipeline(const rapidjson::Value& document, const DatasetStore& datasets, ITextEngine& engine,
                        std::vector<std::string>* warnings = nullptr, const PipelineLimits& limits = {});

}  // namespace Tarquell
