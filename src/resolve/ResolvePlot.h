#pragma once
#include "bind/BoundIR.h"
#include "resolve/PlotIR.h"
#include "spec/PlotSpec.h"
#include "text/ITextEngine.h"

namespace Tarquell {

// Lays out the whole figure: background, padding, title, legends and the panel grid.
PlotIR resolvePlotIR(const PlotSpec& spec, const BoundIR& bound, const ITextEngine* engine);

}  // namespace Tarquell
