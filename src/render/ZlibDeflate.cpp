#include "render/ZlibDeflate.h"

#include <libdeflate.h>

#include <memory>
#include <new>

namespace Tarquell {

namespace {

struct FreeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// Making a compressor allocates and clears its tables (hundreds of kB), so a thread keeps it.
libdeflate_compressor& threadCompressor() {
  thread_local std::unique_ptr<libdeflate_compressor, FreeCompressor> compressor;
  if (!compressor) {
    compressor.reset(libdeflate_alloc_compressor(kPngDeflateLevel));
    if (!compressor) throw std::bad_alloc();
  }
  return *compressor;
}

}  // namespace

std::size_t zlibBound(std::size_t size) { return libdeflate_zlib_compress_bound(&threadCompressor(), size); }

std::size_t zlibCompress(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t capacity) {
  return libdeflate_zlib_compress(&threadCompressor(), data, size, out, capacity);
}

}  // namespace Tarquell
