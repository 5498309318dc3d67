/*
 * Compresses one input into a zlib stream, one block of kBlockBytes at a time. For each block,
 * matchBlock turns the bytes into literal and match tokens and counts their symbols. writeBlock
 * then builds Huffman lengths from those counts, prices the dynamic, fixed and stored encodings,
 * and writes the cheapest through the BitWriter. The per-thread hash table keeps positions across
 * blocks, so a match may reach back into earlier blocks within the window. plotDeflate wraps the
 * blocks in the zlib header and the Adler-32 checksum, and returns 0 when the output would pass
 * capacity.
 */
#include "render/PlotDeflate.h"

#include "render/HuffmanLengths.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace Tarquell {

namespace {

// Deflate's greatest match distance; a hash candidate further back than this is rejected.
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 4;  // what one 32-bit compare finds
// Deflate's longest match, and also the largest length the 9-bit length field of a token must
// hold.
constexpr std::size_t kMaxMatch = 258;
// Most bytes one stored block can carry, since its length is a 16-bit field.
constexpr std::size_t kStoredMax = 65535;
// Input per block: large enough that a dynamic header (a few dozen bytes) is paid rarely,
// small enough that the codes follow the image from axes to markers to text; two whole
// stored blocks when stored.
constexpr std::size_t kBlockBytes = 2 * kStoredMax;
// The hash table has 1 << 15 slots, indexed by the top 15 bits of hash4.
constexpr int kHashBits = 15;
// Literal/length symbols 0-285, with 256 as the end of block; the fixed tables add deflate's
// unused 286 and 287.
constexpr std::size_t kLitLenSymbols = 286;
constexpr std::size_t kDistSymbols = 30;
constexpr std::size_t kEndOfBlock = 256;

// A token: a literal byte (< 256), or kMatchFlag | length << 16 | distance.
constexpr std::uint32_t kMatchFlag = 0x80000000u;

struct LengthCode {
  std::uint16_t symbol;
  std::uint8_t extraBits;
  std::uint16_t base;
};

// Deflate's length codes 257-285: the least length of each code and its count of extra bits.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Deflate's 30 distance codes: the least distance of each and its extra bits, together covering 1
// to 32768.
constexpr std::array<std::uint16_t, 30> kDistBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> kDistExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

struct Tables {
  // Filled for lengths 3-258; entries 0-2 stay 0 and are never looked up, because matches are at
  // least 4 long.
  std::array<std::uint8_t, kMaxMatch + 1> lengthCode{};   // length -> index into kLengthBase
  std::array<std::uint8_t, 512> distCode{};               // see distIndex
  // Deflate's fixed code: 288 literal/length lengths and 30 five-bit distance lengths, with their
  // canonical codes.
  std::array<std::uint8_t, kLitLenSymbols + 2> fixedLitLen{};
  std::array<std::uint16_t, kLitLenSymbols + 2> fixedLitLenCode{};
  std::array<std::uint8_t, kDistSymbols> fixedDist{};
  std::array<std::uint16_t, kDistSymbols> fixedDistCode{};
};

Tables makeTables() {
  Tables t;
  // Each length from a code's base up to the next base maps to that code; e.g. lengths 19-22 map
  // to code 12, which is symbol 269 with 2 extra bits.
  for (std::size_t c = 0; c < 29; ++c) {
    const std::size_t end = c + 1 < 29 ? kLengthBase[c + 1] : kMaxMatch + 1;
    for (std::size_t len = kLengthBase[c]; len < end; ++len) t.lengthCode[len] = static_cast<std::uint8_t>(c);
  }
  // Length 258 belongs to code 28 alone, not to code 27's range of 227-257.
  t.lengthCode[kMaxMatch] = 28;
  // Distances up to 256 are indexed directly at d - 1. Larger ones go into buckets of 128 at 256 +
  // (d - 1) / 128, which works because every code from base 257 on starts one past a multiple of
  // 128 and spans a multiple of 128. E.g. d = 1000 goes to entry 263, which is code 19 (769-1024).
  for (std::size_t c = 0; c < 30; ++c) {
    const std::size_t end = c + 1 < 30 ? kDistBase[c + 1] : kWindow + 1;
    for (std::size_t d = kDistBase[c]; d < end; ++d) {
      if (d <= 256) t.distCode[d - 1] = static_cast<std::uint8_t>(c);
      else t.distCode[256 + ((d - 1) >> 7)] = static_cast<std::uint8_t>(c);
    }
  }
  // Fixed code lengths as deflate defines them: 8 bits for 0-143, 9 for 144-255, 7 for 256-279 and
  // 8 for 280-287.
  for (std::size_t s = 0; s < kLitLenSymbols + 2; ++s) t.fixedLitLen[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  canonicalCodes(t.fixedLitLen.data(), t.fixedLitLen.size(), t.fixedLitLenCode.data());
  t.fixedDist.fill(5);
  canonicalCodes(t.fixedDist.data(), t.fixedDist.size(), t.fixedDistCode.data());
  return t;
}

const Tables& tables() {
  // Built once on first use; a function-local static is initialised exactly once, even when
  // several threads call at the same time.
  static const Tables t = makeTables();
  return t;
}

// d must be 1-32768; e.g. d = 5 reads entry 4 (code 4), and d = 1000 reads entry 263 (code 19).
inline std::size_t distIndex(const Tables& t, std::uint32_t d) {
  return d <= 256 ? t.distCode[d - 1] : t.distCode[256 + ((d - 1) >> 7)];
}

inline std::uint32_t load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Bytes from `a` equal to those from `b` (b < a), at most `limit`.
inline std::size_t matchLength(const std::uint8_t* a, const std::uint8_t* b, std::size_t limit) {
  // Compares 8 bytes per step, and the lowest set bit of the XOR marks the first differing byte: a
  // difference in byte 3 sets a bit in 24-31, so ctz >> 3 gives 3. With b = a - 4 the ranges
  // overlap, which still yields the length of the repeat, since deflate copies byte by byte.
  std::size_t n = 0;
  while (n + 8 <= limit) {
    const std::uint64_t diff = load64(a + n) ^ load64(b + n);
    if (diff != 0) return n + static_cast<std::size_t>(__builtin_ctzll(diff) >> 3);  // little-endian loads
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Keeps the top kHashBits bits of the product, giving an index 0-32767 into head.
inline std::uint32_t hash4(std::uint32_t v) { return (v * 2654435761u) >> (32 - kHashBits); }

// Per-thread buffers reused across calls: tokens holds one block's tokens, and head holds the last
// position seen for each hash; plotDeflate zeroes head for every input.
struct Scratch {
  std::vector<std::uint32_t> tokens;
  std::vector<std::uint32_t> head;
};

Scratch& threadScratch() {
  thread_local Scratch s;
  return s;
}

// Symbol frequencies of one block, which feed both the Huffman lengths and the price of each
// encoding.
struct BlockCounts {
  std::array<std::uint32_t, kLitLenSymbols> litLen{};
  std::array<std::uint32_t, kDistSymbols> dist{};
};

// Deflate's bits, least significant first; whole 32-bit words are stored as they fill.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* p) : p_(p) {}
  // bits must have nothing set above count. filled_ stays below 32 between calls and no caller
  // puts more than 28 bits, so the 64-bit buffer never overflows and each put stores at most one
  // word.
  void put(std::uint32_t bits, int count) {
    buffer_ |= std::uint64_t{bits} << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      const std::uint32_t word = static_cast<std::uint32_t>(buffer_);
      std::memcpy(p_, &word, 4);  // little-endian, as x86-64 and ARM64 store it
      p_ += 4;
      buffer_ >>= 32;
      filled_ -= 32;
    }
  }
  // Pads to a byte boundary and returns where the next byte goes.
  std::uint8_t* align() {
    // Flushes the pending bits as whole bytes, up to four, with the last one padded with zero
    // bits.
    while (filled_ > 0) {
      *p_++ = static_cast<std::uint8_t>(buffer_);
      buffer_ >>= 8;
      filled_ = filled_ > 8 ? filled_ - 8 : 0;
    }
    buffer_ = 0;
    return p_;
  }
  // Used after stored bytes have been copied directly past the position align returned.
  void moveTo(std::uint8_t* p) { p_ = p; }
  // Bytes written so far, counting a partly filled one.
  std::size_t written(const std::uint8_t* start) const {
    // Counts a partly filled byte as whole; e.g. 13 pending bits count as 2 bytes.
    return static_cast<std::size_t>(p_ - start) + static_cast<std::size_t>((filled_ + 7) / 8);
  }

 private:
  std::uint8_t* p_;
  std::uint64_t buffer_ = 0;
  int filled_ = 0;
};

// Finds the tokens of data[begin, end); the hash table remembers positions from earlier blocks.
void matchBlock(const std::uint8_t* data, std::size_t begin, std::size_t end, std::uint32_t* head,
                std::vector<std::uint32_t>& tokens, BlockCounts& counts) {
  const Tables& t = tables();
  tokens.clear();
  std::size_t pos = begin;
  std::size_t misses = 0;
  // Every token is also counted here, so the counts match exactly what writeTokens will emit.
  auto literal = [&](std::size_t p) {
    tokens.push_back(data[p]);
    ++counts.litLen[data[p]];
  };
  auto match = [&](std::size_t length, std::size_t distance) {
    tokens.push_back(kMatchFlag | static_cast<std::uint32_t>(length) << 16 | static_cast<std::uint32_t>(distance));
    // A length symbol is 257 plus its code index; e.g. length 20 counts symbol 269.
    ++counts.litLen[kEndOfBlock + 1 + t.lengthCode[length]];
    ++counts.dist[distIndex(t, static_cast<std::uint32_t>(distance))];
  };
  // Stops when fewer than kMinMatch bytes remain, because load32 reads four bytes at pos.
  while (pos + kMinMatch <= end) {
    const std::uint32_t here = load32(data + pos);
    // Matches stop at the block end, so each block's tokens cover exactly its own bytes.
    const std::size_t limit = std::min(kMaxMatch, end - pos);
    // The previous pixel repeated: background, fills, and rows equal to the one above once filtered.
    if (pos >= 4 && load32(data + pos - 4) == here) {
      // len is at least 4, since four bytes already compared equal; this path leaves head
      // untouched.
      const std::size_t len = matchLength(data + pos, data + pos - 4, limit);
      match(len, 4);
      pos += len;
      misses = 0;
      continue;
    }
    // Only positions that reach this lookup enter the table; positions inside matches and skipped
    // literals are never inserted.
    std::uint32_t& slot = head[hash4(here)];
    const std::size_t candidate = slot;
    slot = static_cast<std::uint32_t>(pos);
    // An unset slot reads 0 and counts as position 0 only when its four bytes equal; the load32
    // compare rejects hash collisions, and the distance check keeps matches inside the window.
    if (candidate < pos && pos - candidate <= kWindow && load32(data + candidate) == here) {
      const std::size_t len = matchLength(data + pos, data + candidate, limit);
      match(len, pos - candidate);
      pos += len;
      misses = 0;
      continue;
    }
    // Past a long stretch without matches (noise), look at fewer positions.
    const std::size_t step = std::min<std::size_t>(1 + (++misses >> 6), end - pos);
    for (std::size_t k = 0; k < step; ++k) literal(pos + k);
    pos += step;
  }
  // The last 0-3 bytes of the block go out as literals.
  for (; pos < end; ++pos) literal(pos);
  // Each block ends with one end-of-block symbol, which is priced like any other.
  ++counts.litLen[kEndOfBlock];
}

struct Code {
  std::array<std::uint8_t, kLitLenSymbols> litLenBits{};
  std::array<std::uint16_t, kLitLenSymbols> litLen{};
  std::array<std::uint8_t, kDistSymbols> distBits{};
  std::array<std::uint16_t, kDistSymbols> dist{};
};

// Bits of the tokens (and the end of block) under the given code lengths, extra bits included.
std::uint64_t dataBits(const BlockCounts& c, const std::uint8_t* litLenBits, const std::uint8_t* distBits) {
  // Sums count times code length for each symbol, plus the extra bits of length symbols 257 and up
  // and of every distance code; e.g. 10 matches with distance code 20 and a 7-bit code add 10 * (7
  // + 9) bits.
  std::uint64_t bits = 0;
  for (std::size_t s = 0; s < kLitLenSymbols; ++s) {
    bits += std::uint64_t{c.litLen[s]} * litLenBits[s];
    if (s > kEndOfBlock) bits += std::uint64_t{c.litLen[s]} * kLengthExtra[s - kEndOfBlock - 1];
  }
  for (std::size_t s = 0; s < kDistSymbols; ++s) bits += std::uint64_t{c.dist[s]} * (distBits[s] + kDistExtra[s]);
  return bits;
}

// Deflate's fixed order for sending the code-length code's lengths; zeros at the end of this order
// can be left out.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The dynamic header: the run-length coded code lengths and the code that codes them.
struct DynamicHeader {
  // The least values deflate's header fields allow: 257 literal/length lengths, 1 distance length
  // and 4 code-length lengths.
  std::size_t litLenCount = 257, distCount = 1, codeLengthCount = 4;
  // extra fits in 8 bits, since symbol 18's largest extra value is 127.
  std::vector<std::uint16_t> items;  // code-length symbol | extra value << 8
  std::array<std::uint8_t, 19> clBits{};
  std::array<std::uint16_t, 19> clCode{};
  std::uint64_t bits = 0;
};

// At least two used symbols, so that every code is complete (inflaters refuse some single-code sets).
void keepTwoSymbols(std::uint32_t* freq, std::size_t count) {
  std::size_t used = 0;
  for (std::size_t s = 0; s < count; ++s) used += freq[s] != 0;
  // E.g. a block without matches has no distance counts, so distance codes 0 and 1 each get a
  // count of 1.
  for (std::size_t s = 0; s < count && used < 2; ++s) {
    if (freq[s] == 0) {
      freq[s] = 1;
      ++used;
    }
  }
}

DynamicHeader dynamicHeader(const Code& code) {
  DynamicHeader h;
  h.litLenCount = 257;
  // Trims trailing zero lengths but keeps at least 257 symbols, so symbol 256 (end of block) is
  // always sent.
  for (std::size_t s = kLitLenSymbols; s > 257; --s) {
    if (code.litLenBits[s - 1] != 0) {
      h.litLenCount = s;
      break;
    }
  }
  h.distCount = 1;
  for (std::size_t s = kDistSymbols; s > 1; --s) {
    if (code.distBits[s - 1] != 0) {
      h.distCount = s;
      break;
    }
  }
  // Both length lists are coded as one sequence, so a run may cross from the literal/length
  // lengths into the distance lengths.
  std::array<std::uint8_t, kLitLenSymbols + kDistSymbols> all{};
  std::copy_n(code.litLenBits.begin(), h.litLenCount, all.begin());
  std::copy_n(code.distBits.begin(), h.distCount, all.begin() + static_cast<std::ptrdiff_t>(h.litLenCount));
  const std::size_t total = h.litLenCount + h.distCount;
  std::array<std::uint32_t, 19> freq{};
  auto item = [&](unsigned symbol, unsigned extra) {
    h.items.push_back(static_cast<std::uint16_t>(symbol | extra << 8));
    ++freq[symbol];
  };
  for (std::size_t i = 0; i < total;) {
    const std::uint8_t v = all[i];
    std::size_t run = 1;
    while (i + run < total && all[i + run] == v) ++run;
    i += run;
    // Zero runs use 18 (11-138 zeros, 7 extra bits), then 17 (3-10 zeros, 3 extra bits); e.g. 150
    // zeros become 18 with extra 127 and then 18 with extra 1.
    if (v == 0) {
      while (run >= 11) {
        const std::size_t n = std::min<std::size_t>(run, 138);
        item(18, static_cast<unsigned>(n - 11));
        run -= n;
      }
      if (run >= 3) {
        item(17, static_cast<unsigned>(run - 3));
        run = 0;
      }
    } else {
      // A nonzero length is sent once, then 16 repeats it 3-6 times; e.g. eight 5s become 5, then
      // 16 with extra 3, then 5.
      item(v, 0);
      --run;
      while (run >= 3) {
        const std::size_t n = std::min<std::size_t>(run, 6);
        item(16, static_cast<unsigned>(n - 3));
        run -= n;
      }
    }
    // Remainders too short for a repeat code go out one by one.
    for (; run > 0; --run) item(v, 0);
  }
  keepTwoSymbols(freq.data(), freq.size());
  // Code-length code lengths are capped at 7, the most that the 3-bit fields can carry.
  huffmanLengths(freq.data(), freq.size(), 7, h.clBits.data());
  canonicalCodes(h.clBits.data(), h.clBits.size(), h.clCode.data());
  h.codeLengthCount = 19;
  while (h.codeLengthCount > 4 && h.clBits[kCodeLengthOrder[h.codeLengthCount - 1]] == 0) --h.codeLengthCount;
  // 14 bits for the three count fields, then 3 bits per code-length length; each item then adds
  // its code plus 2, 3 or 7 extra bits.
  h.bits = 5 + 5 + 4 + 3 * h.codeLengthCount;
  for (const std::uint16_t it : h.items) {
    const unsigned symbol = it & 0xFF;
    h.bits += h.clBits[symbol] + (symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0);
  }
  return h;
}

void writeTokens(BitWriter& w, const std::vector<std::uint32_t>& tokens, const std::uint8_t* litLenBits,
                 const std::uint16_t* litLen, const std::uint8_t* distBits, const std::uint16_t* dist) {
  const Tables& t = tables();
  for (const std::uint32_t token : tokens) {
    if ((token & kMatchFlag) == 0) {
      w.put(litLen[token], litLenBits[token]);
      continue;
    }
    // Unpacks the token layout: 9 bits of length from bit 16, and 16 bits of distance.
    const std::uint32_t length = (token >> 16) & 0x1FF;
    const std::uint32_t distance = token & 0xFFFF;
    const std::size_t lc = t.lengthCode[length];
    const std::size_t ls = kEndOfBlock + 1 + lc;
    // The extra bits go above the code in the same put; e.g. length 20 writes symbol 269's code,
    // then the value 1 in 2 bits.
    w.put(litLen[ls] | (length - kLengthBase[lc]) << litLenBits[ls], litLenBits[ls] + kLengthExtra[lc]);
    const std::size_t dc = distIndex(t, distance);
    w.put(dist[dc] | (distance - kDistBase[dc]) << distBits[dc], distBits[dc] + kDistExtra[dc]);
  }
  w.put(litLen[kEndOfBlock], litLenBits[kEndOfBlock]);
}

// Writes one block of data[begin, end) as the cheapest of dynamic, fixed and stored; false
// when it would not fit before `limit`.
bool writeBlock(BitWriter& w, const std::uint8_t* outStart, const std::uint8_t* limit, const std::uint8_t* data,
                std::size_t begin, std::size_t end, const std::vector<std::uint32_t>& tokens, BlockCounts& counts,
                bool last) {
  const Tables& t = tables();
  Code code;
  keepTwoSymbols(counts.litLen.data(), counts.litLen.size());
  keepTwoSymbols(counts.dist.data(), counts.dist.size());
  // Lengths are capped at 15, deflate's longest literal/length and distance code.
  huffmanLengths(counts.litLen.data(), kLitLenSymbols, 15, code.litLenBits.data());
  huffmanLengths(counts.dist.data(), kDistSymbols, 15, code.distBits.data());
  canonicalCodes(code.litLenBits.data(), kLitLenSymbols, code.litLen.data());
  canonicalCodes(code.distBits.data(), kDistSymbols, code.dist.data());
  const DynamicHeader header = dynamicHeader(code);
  const std::uint64_t dynamicBits = 3 + header.bits + dataBits(counts, code.litLenBits.data(), code.distBits.data());
  const std::uint64_t fixedBits = 3 + dataBits(counts, t.fixedLitLen.data(), t.fixedDist.data());
  const std::size_t raw = end - begin;
  const std::size_t storedBlocks = (raw + kStoredMax - 1) / kStoredMax;
  // An empty block cannot be stored (it has no stored part to carry the final flag).
  const std::uint64_t storedBits = raw == 0 ? UINT64_MAX : storedBlocks * (3 + 7 + 32) + std::uint64_t{raw} * 8;
  // On a tie, the checks below prefer stored, then dynamic, then fixed.
  const std::uint64_t bits = std::min({dynamicBits, fixedBits, storedBits});
  // Room for the block, rounded up, and the writer's whole-word stores.
  const std::size_t written = w.written(outStart);
  // E.g. with 1000 bytes already written and a 40000-bit estimate, limit - outStart must be at
  // least 6008.
  if (static_cast<std::size_t>(limit - outStart) < written + bits / 8 + 8) return false;

  if (bits == storedBits) {
    for (std::size_t at = begin; at < end;) {
      const std::size_t n = std::min(kStoredMax, end - at);
      // Only the last piece of the last block carries the final flag.
      const bool final = last && at + n == end;
      w.put(final ? 1u : 0u, 3);
      std::uint8_t* p = w.align();
      // LEN and then its complement NLEN, both little-endian, follow the byte boundary.
      p[0] = static_cast<std::uint8_t>(n);
      p[1] = static_cast<std::uint8_t>(n >> 8);
      p[2] = static_cast<std::uint8_t>(~n);
      p[3] = static_cast<std::uint8_t>(~n >> 8);
      std::memcpy(p + 4, data + at, n);
      w.moveTo(p + 4 + n);
      at += n;
    }
    return true;
  }
  if (bits == dynamicBits) {
    // The final flag goes in bit 0 and block type 2 (dynamic) in bits 1-2.
    w.put((last ? 1u : 0u) | 2u << 1, 3);
    w.put(static_cast<std::uint32_t>(header.litLenCount - 257), 5);
    w.put(static_cast<std::uint32_t>(header.distCount - 1), 5);
    w.put(static_cast<std::uint32_t>(header.codeLengthCount - 4), 4);
    // The code-length lengths go out in kCodeLengthOrder, codeLengthCount of them.
    for (std::size_t i = 0; i < header.codeLengthCount; ++i) w.put(header.clBits[kCodeLengthOrder[i]], 3);
    for (const std::uint16_t it : header.items) {
      const unsigned symbol = it & 0xFF, extra = it >> 8;
      const int extraBits = symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0;
      w.put(header.clCode[symbol] | extra << header.clBits[symbol], header.clBits[symbol] + extraBits);
    }
    writeTokens(w, tokens, code.litLenBits.data(), code.litLen.data(), code.distBits.data(), code.dist.data());
  } else {
    // Block type 1: the fixed code, which needs no header.
    w.put((last ? 1u : 0u) | 1u << 1, 3);
    writeTokens(w, tokens, t.fixedLitLen.data(), t.fixedLitLenCode.data(), t.fixedDist.data(), t.fixedDistCode.data());
  }
  return true;
}

}  // namespace

std::size_t plotDeflateBound(std::size_t size) {
  // E.g. size 1048576 gives 9 blocks (8 full ones and a partial one) and 16 stored pieces, so the
  // bound is 1048576 + 5 * (16 + 9 + 1) + 22 = 1048728.
  const std::size_t blocks = size / kBlockBytes + 1;
  return 2 + 4 + size + 5 * (size / kStoredMax + blocks + 1) + 16;
}

std::size_t plotDeflate(const std::uint8_t* data, std::size_t size, std::uint8_t* out, std::size_t capacity) {
  // Positions are kept in 32 bits.
  if (capacity < 2 + 4 + 16 || size > UINT32_MAX) return 0;
  Scratch& scratch = threadScratch();
  // head is zeroed on every call, because its positions refer to this input only.
  scratch.head.assign(std::size_t{1} << kHashBits, 0);
  // A block has at most one token per byte.
  scratch.tokens.reserve(std::min(size, kBlockBytes) + 1);
  out[0] = 0x78;  // deflate, 32 KiB window
  out[1] = 0x01;  // the fastest level; 0x7801 is a multiple of 31
  BitWriter w(out + 2);
  const std::uint8_t* limit = out + capacity - 4;  // the checksum stays outside
  std::size_t begin = 0;
  // A do loop, so empty input still writes one final, empty block, which must be dynamic or fixed.
  do {
    const std::size_t end = std::min(size, begin + kBlockBytes);
    BlockCounts counts;
    matchBlock(data, begin, end, scratch.head.data(), scratch.tokens, counts);
    // end == size marks the final block; a block that does not fit aborts the whole stream with 0.
    if (!writeBlock(w, out, limit, data, begin, end, scratch.tokens, counts, end == size)) return 0;
    begin = end;
  } while (begin < size);
  // After the final block, align pads to a byte; the Adler-32 of the uncompressed input follows,
  // most significant byte first, as zlib requires.
  std::uint8_t* p = w.align();
  const std::uint32_t adler = libdeflate_adler32(1, data, size);
  p[0] = static_cast<std::uint8_t>(adler >> 24);
  p[1] = static_cast<std::uint8_t>(adler >> 16);
  p[2] = static_cast<std::uint8_t>(adler >> 8);
  p[3] = static_cast<std::uint8_t>(adler);
  return static_cast<std::size_t>(p + 4 - out);
}

}  // namespace Tarquell
