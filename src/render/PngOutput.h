#pragma once
// PNG encoding of a canvas, and writing it to a path.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "render/CpuRenderer.h"

namespace Tarquell {

// The PNG file's bytes; empty when the encoder could not encode the canvas. Throws for a
// canvas with no pixels or whose buffer does not match its size.
std::vector<std::uint8_t> encodePng(const Canvas& canvas);
// The same bytes, filtering the rows in the canvas's own buffer (the canvas is left empty);
// cheapest when the buffer was reserved with a byte per row to spare, as renders reserve it.
std::vector<std::uint8_t> encodePng(Canvas&& canvas);

// Encodes the canvas and writes it with writeOutputFile.
void writePng(const std::filesystem::path& path, const Canvas& canvas);

}  // namespace Tarquell
