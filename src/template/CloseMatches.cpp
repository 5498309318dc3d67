/*
 * Ranks candidate names by how closely they resemble a word, using difflib's similarity ratio, and
 * formats the best ones as a suggestion. codePoints decodes each name into code points.
 * matchingCharacters counts the shared characters by taking the longest common run and recursing
 * on both sides of it. ratioOf turns that count M into 2M over the combined length. closeMatches
 * applies a bound from the lengths alone, then the full ratio and the cutoff, then sorts and
 * truncates; didYouMean joins what survives into text. No state is kept between calls.
 */
#include "template/CloseMatches.h"

#include "template/MessageText.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Tarquell {
namespace {

// Comparing costs the product of the two lengths; nobody misspells a name this long.
constexpr std::size_t kMaxComparedBytes = 1000;

std::u32string codePoints(std::string_view text) {
  std::u32string out;
  // Each input byte yields at most one output element, so reserving text.size() is always enough.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    }
    // The lead byte and all its continuation bytes must lie inside the text. For "é" (C3 A9, size
    // 2) at i = 0, extra is 1 and 0 + 1 < 2 holds. A lone C3 at the end fails this test and takes
    // the one-byte branch.
    bool valid = extra > 0 && i + extra < text.size();
    // Keeps only the payload bits of the lead byte. When extra is 0 the value is computed but
    // never used, because valid is already false.
    char32_t value = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      // A byte outside the 10xxxxxx form marks the sequence invalid, so only the lead byte is
      // consumed and the following byte is examined again on the next pass.
      if ((next & 0xC0) != 0x80) valid = false;
      value = value << 6 | (next & 0x3F);
    }
    if (valid) {
      out.push_back(value);
      i += extra + 1;
    } else {
      // ASCII, or a byte that starts no valid sequence: one character of its own.
      out.push_back(c < 0x80 ? char32_t{c} : char32_t{0xDC00u + c});
      // A byte at 0x80 or above becomes 0xDC00 plus the byte, so 0xFF gives 0xDCFF. Two different
      // invalid bytes therefore never compare equal, and none equals an ASCII character.
      ++i;
    }
  }
  return out;
}

// Sum of the sizes of difflib's matching blocks: the longest common run (earliest in a, then
// in b), then the same on either side of it.
std::size_t matchingCharacters(const std::u32string& a, std::size_t alo, std::size_t ahi, const std::u32string& b,
                               std::size_t blo, std::size_t bhi, std::vector<std::size_t>& row,
                               std::vector<std::size_t>& previous) {
  if (alo >= ahi || blo >= bhi) return 0;
  std::size_t besti = alo, bestj = blo, bestk = 0;
  // previous holds the run lengths of the prior row of a. It is cleared over blo..bhi because the
  // same buffers are shared by this call, its callers and its recursive calls.
  std::fill(previous.begin() + static_cast<std::ptrdiff_t>(blo), previous.begin() + static_cast<std::ptrdiff_t>(bhi + 1), 0);
  for (std::size_t i = alo; i < ahi; ++i) {
    row[blo] = 0;
    for (std::size_t j = blo; j < bhi; ++j) {
      // k is the length of the common run that ends at a[i] and b[j]. Only a strict improvement
      // replaces the best, so ties keep the earliest i and then the earliest j.
      const std::size_t k = a[i] == b[j] ? previous[j] + 1 : 0;
      row[j + 1] = k;
      if (k > bestk) {
        besti = i + 1 - k;
        bestj = j + 1 - k;
        bestk = k;
      }
    }
    std::swap(row, previous);
  }
  if (bestk == 0) return 0;
  // Example: for a = "abcd" and b = "bcd", the best run is "bcd" with besti 1, bestj 0 and bestk
  // 3. The left pieces a[0,1) and b[0,0) and both right pieces are empty, so the sum is 3 and the
  // ratio is 2·3/7 ≈ 0.857.
  return bestk + matchingCharacters(a, alo, besti, b, blo, bestj, row, previous) +
         matchingCharacters(a, besti + bestk, ahi, b, bestj + bestk, bhi, row, previous);
}

double ratioOf(const std::u32string& x, const std::u32string& y) {
  const std::size_t total = x.size() + y.size();
  // Two empty strings count as identical.
  if (total == 0) return 1.0;
  // Both rows span y.size() + 1, so every range the recursion takes over y fits in them.
  std::vector<std::size_t> row(y.size() + 1), previous(y.size() + 1);
  return 2.0 * static_cast<double>(matchingCharacters(x, 0, x.size(), y, 0, y.size(), row, previous)) /
         static_cast<double>(total);
}

}  // namespace

double similarityRatio(std::string_view a, std::string_view b) { return ratioOf(codePoints(a), codePoints(b)); }

std::vector<std::string> closeMatches(std::string_view word, const std::vector<std::string>& possibilities,
                                      std::size_t n, double cutoff) {
  // An over-long word yields no suggestions at all, whatever the candidates are.
  if (word.size() > kMaxComparedBytes) return {};
  const std::u32string target = codePoints(word);
  std::vector<std::pair<double, const std::string*>> scored;
  for (const std::string& candidate : possibilities) {
    if (candidate.size() > kMaxComparedBytes) continue;
    const std::u32string other = codePoints(candidate);
    // difflib's real_quick_ratio, an upper bound from the lengths alone: spares comparing a huge
    // name character by character.
    const std::size_t total = other.size() + target.size();
    // Example: for a 3-character word and a 10-character name the bound is 6/13 ≈ 0.46. That is
    // below the default 0.6, so the name is skipped without a full comparison.
    if (total > 0 && 2.0 * static_cast<double>(std::min(other.size(), target.size())) / static_cast<double>(total) <
                         cutoff) {
      continue;
    }
    // difflib compares the candidate (first sequence) against the word (second).
    const double score = ratioOf(other, target);
    if (score >= cutoff) scored.emplace_back(score, &candidate);
  }
  // Higher scores come first. Equal scores put the lexicographically larger name first, compared
  // byte by byte by std::string's operator>.
  std::sort(scored.begin(), scored.end(), [](const auto& l, const auto& r) {
    return l.first != r.first ? l.first > r.first : *l.second > *r.second;
  });
  std::vector<std::string> result;
  // The pointers refer into possibilities, which is still alive here. An n of 0 gives an empty
  // result.
  for (std::size_t i = 0; i < scored.size() && i < n; ++i) result.push_back(*scored[i].second);
  return result;
}

std::string didYouMean(std::string_view word, const std::vector<std::string>& possibilities) {
  const std::vector<std::string> matches = closeMatches(word, possibilities);
  if (matches.empty()) return {};
  std::string text = "; did you mean ";
  for (std::size_t i = 0; i < matches.size(); ++i) {
    // The last pair is joined with " or " and earlier pairs with ", ", so two matches are
    // separated by " or " alone.
    if (i > 0) text += i + 1 == matches.size() ? " or " : ", ";
    text += quotedForMessage(matches[i]);
  }
  return text + "?";
}

}  // namespace Tarquell
