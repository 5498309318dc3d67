#pragma once
// zlib streams compressed by libdeflate at level 1: PNG output behind PngCompressor::Libdeflate,
// the former encoder, kept for comparison.
#include <cstddef>
#include <cstdint>

namespace Tarquell {

// Level 1 encodes a typical figure in about a third of the time of stb's own deflate at level
// 8, in files 0.35-0.7x the size; higher levels cost twice the time for under 10% less.
// plotDeflate is about 6x faster again, in files 1.01-1.09x the size.
inline constexpr int kPngDeflateLevel = 1;

// Most bytes a zlib stream of `size` input bytes can take.
std::size_t zlibBound(std::size_t size);

// Compresses into out[0, capacity); returns the stream's length, or 0 when it did not fit.
// Each thread keeps one compressor for its life. Throws std::bad_alloc when none can be made.
std::size_t zlibCompress(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t capacity);

}  // namespace Tarquell
