#include "render/PngFilter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tarquell {

namespace {

constexpr std::size_t kChannels = 4;

inline std::uint8_t paeth(int a, int b, int c) {
  // |p - a|, |p - b|, |p - c| for p = a + b - c, without forming p.
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// |byte as int8|: the cost stb gives a filtered byte.
inline unsigned cost(std::uint8_t byte) {
  const int v = static_cast<std::int8_t>(byte);
  return static_cast<unsigned>(v < 0 ? -v : v);
}

// The five filtered bytes for byte z with its left, up and up-left neighbours (0 outside).
struct Candidates {
  std::uint8_t f[5];
};

inline Candidates candidates(unsigned z, unsigned left, unsigned up, unsigned upLeft) {
  return Candidates{{static_cast<std::uint8_t>(z), static_cast<std::uint8_t>(z - left),
                     static_cast<std::uint8_t>(z - up), static_cast<std::uint8_t>(z - ((left + up) >> 1)),
                     static_cast<std::uint8_t>(z - paeth(static_cast<int>(left), static_cast<int>(up),
                                                         static_cast<int>(upLeft)))}};
}

inline Candidates candidatesAt(const std::uint8_t* z, const std::uint8_t* u, std::size_t i) {
  return i < kChannels ? candidates(z[i], 0, u[i], 0) : candidates(z[i], z[i - kChannels], u[i], u[i - kChannels]);
}

#if defined(__SSE2__)
// The five candidates of 16 bytes from i >= kChannels on, byte for byte the scalar ones.
struct Block {
  __m128i f[5];
};

inline __m128i absDiff16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Paeth's predictor on 8 bytes widened to 16-bit lanes, with the scalar rule's tie order.
inline __m128i paeth16(__m128i a, __m128i b, __m128i c) {
  const __m128i pa = absDiff16(_mm_sub_epi16(b, c));
  const __m128i pb = absDiff16(_mm_sub_epi16(a, c));
  const __m128i pc = absDiff16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
  const __m128i useC = _mm_cmpgt_epi16(pb, pc);
  const __m128i bOrC = _mm_or_si128(_mm_and_si128(useC, c), _mm_andnot_si128(useC, b));
  const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  return _mm_or_si128(_mm_and_si128(notA, bOrC), _mm_andnot_si128(notA, a));
}

inline Block blockAt(const std::uint8_t* z, const std::uint8_t* u, std::size_t i) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i));
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i - kChannels));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i - kChannels));
  const __m128i zero = _mm_setzero_si128();
  // floor((a + b) / 2): the rounded-up mean less the carry of an odd sum.
  const __m128i mean = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
  const __m128i predLo = paeth16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
  const __m128i predHi = paeth16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
  const __m128i pred = _mm_packus_epi16(predLo, predHi);
  return Block{{x, _mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, mean), _mm_sub_epi8(x, pred)}};
}

// Per 64-bit half, the sum of |byte as int8| of 8 bytes: min(v, 256 - v) as unsigned bytes.
inline __m128i costs(__m128i v) {
  const __m128i magnitude = _mm_min_epu8(v, _mm_sub_epi8(_mm_setzero_si128(), v));
  return _mm_sad_epu8(magnitude, _mm_setzero_si128());
}
#endif

constexpr int kPaeth = 4;

// The filter stb picks for one row: all five costs in one pass, the first least wins. The
// Paeth bytes, the dearest to compute, are written to `out` on the way, for when it wins.
int chooseFilter(const std::uint8_t* z, const std::uint8_t* u, std::size_t bytes, std::uint8_t* out) {
  std::uint64_t sums[5] = {};
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i < kChannels && i < bytes; ++i) {
    const Candidates c = candidatesAt(z, u, i);
    for (int f = 0; f < 5; ++f) sums[f] += cost(c.f[f]);
    out[i] = c.f[kPaeth];
  }
  __m128i acc[5] = {};
  for (; i + 16 <= bytes; i += 16) {
    const Block b = blockAt(z, u, i);
    for (int f = 0; f < 5; ++f) acc[f] = _mm_add_epi64(acc[f], costs(b.f[f]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), b.f[kPaeth]);
  }
  for (int f = 0; f < 5; ++f) {
    alignas(16) std::uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), acc[f]);
    sums[f] += halves[0] + halves[1];
  }
#endif
  for (; i < bytes; ++i) {
    const Candidates c = candidatesAt(z, u, i);
    for (int f = 0; f < 5; ++f) sums[f] += cost(c.f[f]);
    out[i] = c.f[kPaeth];
  }
  int best = 0;
  for (int f = 1; f < 5; ++f)
    if (sums[f] < sums[best]) best = f;
  return best;
}

// One filter's bytes; with the filter fixed at compile time only its own arithmetic is done.
template <int Filter>
void writeRowAs(const std::uint8_t* z, const std::uint8_t* u, std::size_t bytes, std::uint8_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i < kChannels && i < bytes; ++i) out[i] = candidatesAt(z, u, i).f[Filter];
  for (; i + 16 <= bytes; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), blockAt(z, u, i).f[Filter]);
  }
#endif
  for (; i < bytes; ++i) out[i] = candidatesAt(z, u, i).f[Filter];
}

// The filter byte, then the row filtered with stb's choice.
void filterRow(const std::uint8_t* z, const std::uint8_t* u, std::size_t bytes, std::uint8_t* out) {
  const int filter = chooseFilter(z, u, bytes, out + 1);
  out[0] = static_cast<std::uint8_t>(filter);
  switch (filter) {
    case 0: std::memcpy(out + 1, z, bytes); break;
    case 1: writeRowAs<1>(z, u, bytes, out + 1); break;
    case 2: writeRowAs<2>(z, u, bytes, out + 1); break;
    case 3: writeRowAs<3>(z, u, bytes, out + 1); break;
    default: break;  // Paeth: written while choosing
  }
}

}  // namespace

void filterPngRows(const std::uint8_t* pixels, std::size_t stride, std::size_t width, std::size_t height,
                   std::uint8_t* out) {
  const std::size_t bytes = width * kChannels;
  if (bytes == 0) return;
  const std::vector<std::uint8_t> zeros(bytes, 0);
  for (std::size_t y = 0; y < height; ++y, out += bytes + 1) {
    const std::uint8_t* z = pixels + y * stride;
    filterRow(z, y == 0 ? zeros.data() : z - stride, bytes, out);
  }
}

void filterPngRowsInPlace(std::uint8_t* buffer, std::size_t width, std::size_t height) {
  const std::size_t bytes = width * kChannels;
  if (bytes == 0) return;
  const std::vector<std::uint8_t> zeros(bytes, 0);
  std::vector<std::uint8_t> row(bytes + 1);
  // Bottom up: filtered row y lands at y * (bytes + 1), over pixel rows y and below, which
  // no row still to be filtered reads.
  for (std::size_t y = height; y-- > 0;) {
    const std::uint8_t* z = buffer + y * bytes;
    filterRow(z, y == 0 ? zeros.data() : z - bytes, bytes, row.data());
    std::memcpy(buffer + y * (bytes + 1), row.data(), bytes + 1);
  }
}

void upFilterPngRowsInPlace(std::uint8_t* buffer, std::size_t width, std::size_t height) {
  const std::size_t bytes = width * kChannels;
  if (bytes == 0 || height == 0) return;
  // Bottom up, and each row from its end: filtered row y starts y + 1 bytes after pixel row y,
  // so every store lands on bytes of row y already read, never on row y - 1.
  for (std::size_t y = height - 1; y > 0; --y) {
    const std::uint8_t* z = buffer + y * bytes;
    const std::uint8_t* u = z - bytes;
    std::uint8_t* out = buffer + y * (bytes + 1) + 1;
    std::size_t i = bytes;
    for (; i % 16 != 0; --i) out[i - 1] = static_cast<std::uint8_t>(z[i - 1] - u[i - 1]);
#if defined(__SSE2__)
    for (; i > 0; i -= 16) {
      const __m128i zv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i - 16));
      const __m128i uv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i - 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i - 16), _mm_sub_epi8(zv, uv));
    }
#else
    for (; i > 0; --i) out[i - 1] = static_cast<std::uint8_t>(z[i - 1] - u[i - 1]);
#endif
    out[-1] = 2;
  }
  std::memmove(buffer + 1, buffer, bytes);
  buffer[0] = 0;
}

}  // namespace Tarquell
