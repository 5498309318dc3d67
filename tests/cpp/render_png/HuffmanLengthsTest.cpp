#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <utility>
#include <algorithm>
#include <string>
#include <vector>

#include "render/HuffmanLengths.h"

using namespace Tarquell;

namespace {

struct Table {
  std::string name;
  std::vector<std::uint32_t> freq;
  int maxBits;
};

struct Optimal {
  std::uint64_t bits;  // the sum of the merged weights
  int depth;           // the longest code
};

// An unrestricted Huffman code, merging the two lightest subtrees until one is left.
Optimal optimalCode(const std::vector<std::uint32_t>& freq) {
  using Node = std::pair<std::uint64_t, int>;  // weight, depth
  std::priority_queue<Node, std::vector<Node>, std::greater<>> q;
  for (const std::uint32_t f : freq)
    if (f) q.push({f, 0});
  if (q.size() == 1) return {q.top().first, 1};
  std::uint64_t total = 0;
  while (q.size() > 1) {
    const Node a = q.top();
    q.pop();
    const Node b = q.top();
    q.pop();
    total += a.first + b.first;
    q.push({a.first + b.first, std::max(a.second, b.second) + 1});
  }
  return {total, q.top().second};
}

std::vector<Table> tables() {
  std::vector<Table> t;
  t.push_back({"one_symbol", {0, 0, 7, 0}, 15});
  t.push_back({"two_symbols", {5, 0, 0, 1}, 15});
  t.push_back({"all_equal_286", std::vector<std::uint32_t>(286, 3), 15});
  // Fibonacci weights make a code 40 deep unrestricted: the limit must bind.
  std::vector<std::uint32_t> fib(40);
  fib[0] = fib[1] = 1;
  for (std::size_t i = 2; i < fib.size(); ++i) fib[i] = fib[i - 1] + fib[i - 2];
  t.push_back({"fibonacci_limit_15", fib, 15});
  t.push_back({"fibonacci_19_limit_7", std::vector<std::uint32_t>(fib.begin(), fib.begin() + 19), 7});
  std::mt19937 gen(11);
  for (int k = 0; k < 6; ++k) {
    std::vector<std::uint32_t> f(k % 2 ? 286 : 30);
    for (auto& v : f) v = gen() % 4 == 0 ? 0 : (gen() % 1000) * (gen() % 3 == 0 ? 1000 : 1);
    t.push_back({"random_" + std::to_string(k), f, 15});
  }
  return t;
}

class HuffmanLengthsCase : public ::testing::TestWithParam<Table> {};

TEST_P(HuffmanLengthsCase, CompleteWithinTheLimitAndOptimalWhenTheLimitDoesNotBind) {
  const Table& t = GetParam();
  std::vector<std::uint8_t> lengths(t.freq.size(), 99);
  huffmanLengths(t.freq.data(), t.freq.size(), t.maxBits, lengths.data());
  std::size_t used = 0;
  std::uint64_t kraft = 0, bits = 0;
  int longest = 0;
  for (std::size_t s = 0; s < t.freq.size(); ++s) {
    EXPECT_EQ(lengths[s] == 0, t.freq[s] == 0) << "symbol " << s;
    if (!t.freq[s]) continue;
    ++used;
    longest = std::max<int>(longest, lengths[s]);
    kraft += std::uint64_t{1} << (t.maxBits - lengths[s]);
    bits += std::uint64_t{t.freq[s]} * lengths[s];
  }
  EXPECT_LE(longest, t.maxBits);
  if (used == 1) {
    EXPECT_EQ(longest, 1);
    return;
  }
  EXPECT_EQ(kraft, std::uint64_t{1} << t.maxBits);
  // Optimal when the unrestricted code fits the limit, and close to it when it does not.
  const Optimal optimal = optimalCode(t.freq);
  if (optimal.depth <= t.maxBits) {
    EXPECT_EQ(bits, optimal.bits);
  } else {
    // The worst table here, 19 Fibonacci weights squeezed from 18 bits deep to 7, costs 12.5%.
    EXPECT_GE(bits, optimal.bits);
    EXPECT_LE(bits, optimal.bits + optimal.bits / 5);
  }
  if (t.name.rfind("fibonacci", 0) == 0) {
    EXPECT_GT(optimal.depth, t.maxBits);
  }

  // Canonical codes: prefix-free, so no code is the start of another (compared bit-reversed).
  std::vector<std::uint16_t> codes(t.freq.size());
  canonicalCodes(lengths.data(), lengths.size(), codes.data());
  for (std::size_t a = 0; a < codes.size(); ++a) {
    for (std::size_t b = 0; b < codes.size(); ++b) {
      if (a == b || !lengths[a] || !lengths[b] || lengths[a] > lengths[b]) continue;
      const std::uint32_t mask = (1u << lengths[a]) - 1;
      EXPECT_NE(codes[a], codes[b] & mask) << "code " << a << " starts code " << b;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, HuffmanLengthsCase, ::testing::ValuesIn(tables()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
