#pragma once
// Dense single-colour marker batches. With one colour and no outline the markers may be
// drawn in any order: a pixel's result depends only on how many markers cover it. Coverage
// is counted in a byte per visible pixel, which stays in the cache where the canvas does
// not, and each pixel is then blended once with the rule repeated that many times.
#include "render/Primitives.h"
#include "scene/DrawRecords.h"

namespace Tarquell {

// Whether counting pays off: the markers cover at least as many pixels as are visible.
bool coverageIsWorthIt(const MarkerBatch& batch, const PixelRect& vis);

// The work units of drawMarkersByCoverage: 1 per marker and 1 per visible row it adds (none
// for a marker over all of `vis`, which is counted once), and a few passes over `vis`.
std::uint64_t coverageWork(const MarkerBatch& batch, const PixelRect& vis);

// Requires one fill, no square outline and a valid `vis`; gives exactly the pixels of
// drawing the markers one after another.
void drawMarkersByCoverage(Canvas& canvas, const MarkerBatch& batch, const PixelRect& vis);

}  // namespace Tarquell
