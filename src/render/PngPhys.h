#pragma once
// The pHYs chunk: the image's intended resolution, so that documents place a 2x image at its
// intended size.
#include <array>
#include <cstdint>
#include <vector>

namespace Tarquell {

// Pixels per metre for `dpi` dots per inch, rounded; 0 for a dpi that is not a positive finite
// number or whose pixels per metre overflow 31 bits (such an image gets no chunk).
std::uint32_t pixelsPerMetre(double dpi);

// The whole chunk: length, "pHYs", both axes at `ppm` pixels per metre, unit metre, CRC.
std::array<std::uint8_t, 21> physChunk(std::uint32_t ppm);

// Inserts a pHYs chunk for `dpi` right after the IHDR chunk of a complete PNG file (before
// any image data, where the format wants it). Leaves `png` as it is when it does not start with
// the PNG signature and an IHDR chunk, or when pixelsPerMetre gives 0.
void insertPhysChunk(std::vector<std::uint8_t>& png, double dpi);

}  // namespace Tarquell
