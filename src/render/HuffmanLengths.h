#pragma once
// Length-limited Huffman code lengths and canonical codes, as deflate blocks use them.
#include <cstddef>
#include <cstdint>

namespace Tarquell {

// Code lengths for `count` symbols with the given frequencies, none longer than maxBits
// (count <= 2^maxBits). Symbols of frequency 0 get length 0; the code of the others is
// complete (the Kraft sum is exactly 1) whenever two or more symbols occur, and a single
// symbol gets length 1. Ties are broken by symbol, so the lengths depend on nothing else.
void huffmanLengths(const std::uint32_t* freq, std::size_t count, int maxBits, std::uint8_t* lengths);

// Canonical codes for the lengths, bit-reversed for deflate's least-significant-bit-first
// order (each code in the low `lengths[s]` bits).
void canonicalCodes(const std::uint8_t* lengths, std::size_t count, std::uint16_t* codes);

}  // namespace Tarquell
