/*
 * Keeps one spare pixel vector per thread; takePixelBuffer hands it out when it is large enough,
 * and keepPixelBuffer replaces it only with a larger one.
 */
#include "render/PixelBuffers.h"

#include <utility>

namespace Tarquell {

namespace {
std::vector<std::uint8_t>& keptBuffer() {
  thread_local std::vector<std::uint8_t> kept;
  return kept;
}
}  // namespace

std::vector<std::uint8_t> takePixelBuffer(std::size_t capacity) {
  std::vector<std::uint8_t>& kept = keptBuffer();
  std::vector<std::uint8_t> buffer;
  if (kept.capacity() >= capacity) buffer.swap(kept);
  buffer.clear();
  buffer.reserve(capacity);
  return buffer;
}

void keepPixelBuffer(std::vector<std::uint8_t>&& buffer) {
  std::vector<std::uint8_t>& kept = keptBuffer();
  // A buffer above the cap, or no larger than the spare, is freed here instead of being kept.
  if (buffer.capacity() > kKeptPixelBytes || buffer.capacity() <= kept.capacity()) return;
  buffer.clear();
  kept = std::move(buffer);
}

}  // namespace Tarquell
