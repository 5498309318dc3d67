#pragma once
// The stages every render runs afresh, from the template document to the command list.
// No Python here, so the fuzzer and the benchmarks can run the same pipeline.
#include <rapidjson/document.h>

#include "bind/DatasetStore.h"
#include "scene/CommandList.h"
#include "text/ITextEngine.h"

namespace Tarquell {

CommandList runPipeline(const rapidjson::Value& document, const DatasetStore& datasets, ITextEngine& engine);

}  // namespace Tarquell
