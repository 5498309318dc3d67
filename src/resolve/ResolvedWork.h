#pragma once
// The work units of a resolved figure's axes and binned layers: one per tick, grid line and
// tick label, and one per bin drawn.
#include <cstdint>

#include "resolve/PlotIR.h"

namespace Tarquell {

std::uint64_t resolvedWork(const PlotIR& plot);

}  // namespace Tarquell
