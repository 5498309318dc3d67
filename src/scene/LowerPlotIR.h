#pragma once
#include "resolve/PlotIR.h"
#include "scene/CommandList.h"

namespace Tarquell {

// Copies the resolved figure into drawing order, applying each layer's opacity.
CommandList lowerPlotIR(const PlotIR& plot);

}  // namespace Tarquell
