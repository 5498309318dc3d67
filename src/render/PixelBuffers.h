#pragma once
// Pixel memory reused by the renders of one thread. Fresh memory costs the kernel a page
// fault per 4 KiB page when it is first written (several milliseconds for one canvas), so
// the last canvas buffer encoded on a thread is kept, up to kKeptPixelBytes, for the next.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tarquell {

inline constexpr std::size_t kKeptPixelBytes = std::size_t{16} << 20;

// An empty buffer with at least `capacity` bytes reserved: the kept one when it is large
// enough, else a new one.
std::vector<std::uint8_t> takePixelBuffer(std::size_t capacity);

// Keeps `buffer` for the next takePixelBuffer on this thread, when it is no larger than
// kKeptPixelBytes; otherwise it is freed.
void keepPixelBuffer(std::vector<std::uint8_t>&& buffer);

}  // namespace Tarquell
