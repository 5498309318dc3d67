#pragma once
// Filled paths as one <path> element each.
#include "scene/DrawRecords.h"
#include "svg/SvgDocument.h"

namespace Tarquell {

// Rings are cut to just beyond the canvas first, so coordinates far outside it stay short
// and printable; the fill inside the canvas is unchanged by the cut.
void writeFillPath(SvgDocument& doc, const FillPathCommand& path);

}  // namespace Tarquell
