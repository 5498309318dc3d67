#pragma once
#include "resolve/PlotIR.h"
#include "scene/CommandList.h"

namespace Tarquell {

// Puts the resolved figure into drawing order, applying each layer's opacity. The rvalue form
// moves the records (marker positions included) instead of copying them.
CommandList lowerPlotIR(PlotIR&& plot);
CommandList lowerPlotIR(const PlotIR& plot);

}  // namespace Tarquell
