#pragma once
// Notes (PEP 678) that help fix a failed render: the exception's message stays exactly as the
// engine words it, and the notes add what the caller needs to find the fault in their data.
#include <exception>
#include <string>
#include <vector>

#include "PyPlot.h"

namespace Tarquell {

// Notes for the render error `message` of `plot`; empty when there is nothing to add:
// - "non-finite numeric value at 'panels[P].layers[L]...'": the first such row of the fields
//   the layer maps ("d.x row 17 is NaN");
// - "inconsistent vector lengths in dataset 'd'": every attached column with its length;
// - a mapping naming an undeclared field or an unknown dataset: the declared names, the closest
//   first. Needs the GIL.
std::vector<std::string> renderErrorNotes(const PyPlot& plot, const std::string& message);

// Raises `error` as the RuntimeError the module would raise, with `notes` added.
[[noreturn]] void raiseWithNotes(const std::exception& error, const std::vector<std::string>& notes);

}  // namespace Tarquell
