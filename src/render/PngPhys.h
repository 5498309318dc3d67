#pragma once
// The pHYs chunk: the image's intended resolution, so that documents place a 2x image at its
// intended size.
#include <cstdint>
#include <optional>

#include "render/PngOutput.h"

namespace Tarquell {

// Pixels per metre for `dpi` dots per inch, rounded; 0 for a dpi that is not a positive finite
// number or whose pixels per metre overflow 31 bits (such an image gets no chunk).
std::uint32_t pixelsPerMetre(double dpi);

// The chunk for the encoder's extra-chunk slot: both axes at pixelsPerMetre(dpi), unit metre;
// none when pixelsPerMetre gives 0.
std::optional<PngChunk> physChunk(double dpi);

// Encoder options that record `dpi` (nothing recorded when physChunk gives none).
PngOptions withPhys(double dpi);

}  // namespace Tarquell
