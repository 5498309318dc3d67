#pragma once
// A zlib stream encoder made for filtered plot images: long runs of background, repeated
// rows and markers, few colours. Greedy matching tries the run of the previous pixel first,
// then one hash table of 4-byte strings; each block of input gets the cheapest of a dynamic
// Huffman, the fixed Huffman and a stored encoding. Integer code only: the same bytes on
// every machine, compiler target and thread.
#include <cstddef>
#include <cstdint>

namespace Tarquell {

// Most bytes plotDeflate writes for `size` input bytes: the input, stored, plus a few bytes
// per 64 KiB and the zlib header and checksum.
std::size_t plotDeflateBound(std::size_t size);

// Compresses data into out[0, capacity) as one zlib stream; returns its length, or 0 when it
// did not fit. Scratch memory is kept per thread.
std::size_t plotDeflate(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t capacity);

}  // namespace Tarquell
