#include "render/HuffmanLengths.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Tarquell {

namespace {

// Moffat and Katajainen's in-place minimum-redundancy lengths: a[0..n) holds frequencies in
// ascending order and leaves with each one's code length (non-increasing). Lengths may exceed
// any limit here; huffmanLengths moves them under it.
void minimumRedundancy(std::uint32_t* a, int n) {
  if (n == 1) {
    a[0] = 1;
    return;
  }
  a[0] += a[1];
  int root = 0, leaf = 2;
  for (int next = 1; next < n - 1; ++next) {
    if (leaf >= n || a[root] < a[leaf]) {
      a[next] = a[root];
      a[root++] = static_cast<std::uint32_t>(next);
    } else {
      a[next] = a[leaf++];
    }
    if (leaf >= n || (root < next && a[root] < a[leaf])) {
      a[next] += a[root];
      a[root++] = static_cast<std::uint32_t>(next);
    } else {
      a[next] += a[leaf++];
    }
  }
  a[n - 2] = 0;
  for (int next = n - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
  int avail = 1, used = 0, depth = 0;
  int root2 = n - 2, next = n - 1;
  while (avail > 0) {
    while (root2 >= 0 && static_cast<int>(a[root2]) == depth) {
      ++used;
      --root2;
    }
    while (avail > used) {
      a[next--] = static_cast<std::uint32_t>(depth);
      --avail;
    }
    avail = 2 * used;
    ++depth;
    used = 0;
  }
}

std::uint16_t reverseBits(std::uint32_t code, int bits) {
  std::uint32_t r = 0;
  for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1u);
  return static_cast<std::uint16_t>(r);
}

}  // namespace

void huffmanLengths(const std::uint32_t* freq, std::size_t count, int maxBits, std::uint8_t* lengths) {
  std::vector<std::uint64_t> used;  // frequency << 16 | symbol: sorted by frequency, then symbol
  used.reserve(count);
  for (std::size_t s = 0; s < count; ++s) {
    lengths[s] = 0;
    if (freq[s] != 0) used.push_back(std::uint64_t{freq[s]} << 16 | s);
  }
  if (used.empty()) return;
  std::sort(used.begin(), used.end());
  const int n = static_cast<int>(used.size());
  std::vector<std::uint32_t> a(used.size());
  for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(used[static_cast<std::size_t>(i)] >> 16);
  minimumRedundancy(a.data(), n);

  // Counts per length, the too-long ones moved to maxBits; then codes are lengthened, one
  // shorter code split at a time, until the Kraft sum is exactly 1 again.
  std::array<std::uint32_t, 64> perLength{};
  for (const std::uint32_t len : a) ++perLength[std::min<std::uint32_t>(len, static_cast<std::uint32_t>(maxBits))];
  if (n > 1) {
    std::uint64_t kraft = 0;
    for (int len = 1; len <= maxBits; ++len) kraft += std::uint64_t{perLength[static_cast<std::size_t>(len)]} << (maxBits - len);
    const std::uint64_t full = std::uint64_t{1} << maxBits;
    while (kraft > full) {
      --perLength[static_cast<std::size_t>(maxBits)];
      for (int len = maxBits - 1; len > 0; --len) {
        if (perLength[static_cast<std::size_t>(len)] != 0) {
          --perLength[static_cast<std::size_t>(len)];
          perLength[static_cast<std::size_t>(len) + 1] += 2;
          break;
        }
      }
      --kraft;
    }
  }
  // The rarest symbols take the longest codes.
  std::size_t i = 0;
  for (int len = maxBits; len >= 1; --len) {
    for (std::uint32_t k = 0; k < perLength[static_cast<std::size_t>(len)]; ++k) {
      lengths[used[i++] & 0xFFFF] = static_cast<std::uint8_t>(len);
    }
  }
}

void canonicalCodes(const std::uint8_t* lengths, std::size_t count, std::uint16_t* codes) {
  std::array<std::uint32_t, 17> perLength{};
  for (std::size_t s = 0; s < count; ++s) ++perLength[lengths[s]];
  perLength[0] = 0;
  std::array<std::uint32_t, 17> next{};
  std::uint32_t code = 0;
  for (int len = 1; len <= 16; ++len) {
    code = (code + perLength[static_cast<std::size_t>(len) - 1]) << 1;
    next[static_cast<std::size_t>(len)] = code;
  }
  for (std::size_t s = 0; s < count; ++s) {
    const int len = lengths[s];
    codes[s] = len == 0 ? 0 : reverseBits(next[static_cast<std::size_t>(len)]++, len);
  }
}

}  // namespace Tarquell
