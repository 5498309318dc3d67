/*
 * Tests decodeUtf8 and withReplacementCharacters against one shared table of byte strings and the
 * code points they must produce. The table shows the rules: overlong forms, surrogates, values
 * above U+10FFFF, lead bytes C0, C1 and F5 to FF, stray continuation bytes and truncated sequences
 * are all rejected. Each byte that is not part of a valid sequence becomes one U+FFFD, so E0 9F BF
 * gives three of them, and a byte that breaks a sequence, such as '(' after C3, is decoded again
 * on its own. The second test checks that repaired text decodes to the same code points and has
 * the expected length.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Utf8Decode.h"

namespace Tarquell {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<std::uint32_t> expected;
};

// Short alias so the expected vectors in the table stay readable.
constexpr std::uint32_t R = kReplacementCharacter;

// A function-local static, so both tests share one table built on first use.
const std::vector<DecodeCase>& decodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"empty", "", {}},
      {"ascii with nul", std::string("a\0~", 3), {'a', 0, '~'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"two bytes lowest", "\xC2\x80", {0x80}},
      {"two bytes highest", "\xDF\xBF", {0x7FF}},
      {"wrong second byte", "\xC3\x28", {R, '('}},
      {"missing second byte", "\xC3", {R}},
      {"overlong lead C0", "\xC0\xAF", {R, R}},
      {"overlong lead C1", "\xC1\xBF", {R, R}},
      {"three bytes", "\xE2\x82\xAC", {0x20AC}},
      {"three bytes E0 lowest", "\xE0\xA0\x80", {0x800}},
      {"three bytes E0 overlong", "\xE0\x9F\xBF", {R, R, R}},
      {"surrogate", "\xED\xA0\x80", {R, R, R}},
      {"last before surrogates", "\xED\x9F\xBF", {0xD7FF}},
      {"three bytes highest", "\xEF\xBF\xBF", {0xFFFF}},
      {"three bytes one short", "\xE2\x82", {R, R}},
      {"three bytes bad third", "\xE2\x82(", {R, R, '('}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"four bytes F0 overlong", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
      {"four bytes highest", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"lead F5", "\xF5\x80\x80\x80", {R, R, R, R}},
      {"lead F7", "\xF7\xBF\xBF\xBF", {R, R, R, R}},
      {"four bytes one short", "\xF0\x9F\x98", {R, R, R}},
      {"four bytes bad last", "\xF0\x9F\x98" "A", {R, R, R, 'A'}},
      {"stray continuation", "\x80" "a\xBF", {R, 'a', R}},
      {"lead F8 to FF", "\xF8\xFB\xFC\xFE\xFF", {R, R, R, R, R}},
      {"mixed", "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80y", {'x', 0xE9, 0x20AC, 0x1F600, 'y'}},
  };
  return cases;
}

TEST(Utf8Decode, DecodesEveryByteSequenceAsSpecified) {
  // The first table case is empty, so it directly checks that decodeUtf8 clears this stale value
  // instead of appending.
  std::vector<std::uint32_t> out{0xDEAD};  // stale contents must be replaced
  for (const DecodeCase& c : decodeCases()) {
    decodeUtf8(c.bytes, out);
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Exported text must say what the rasteriser draws: the repaired bytes decode to the very code
// points the broken ones do, and they are valid UTF-8 (each U+FFFD is its own 3 bytes).
TEST(Utf8Decode, RepairedTextDecodesToTheSameCodePoints) {
  std::vector<std::uint32_t> out;
  for (const DecodeCase& c : decodeCases()) {
    const std::string repaired = withReplacementCharacters(c.bytes);
    decodeUtf8(repaired, out);
    EXPECT_EQ(out, c.expected) << c.name;
    std::size_t replacements = 0;
    for (std::uint32_t cp : c.expected) replacements += cp == R;
    std::size_t plainBytes = 0;
    for (std::uint32_t cp : c.expected)
      plainBytes += cp == R ? 0 : cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    // Each replacement is written as the 3-byte encoding of U+FFFD. For example, "C3 28" repairs
    // to a replacement plus '(', 3 + 1 = 4 bytes.
    EXPECT_EQ(repaired.size(), plainBytes + 3 * replacements) << c.name;
  }
  // EF BF BD is a valid U+FFFD, so repair must leave this string byte for byte unchanged.
  const std::string valid = "x\xC3\xA9\xEF\xBF\xBDy";  // a U+FFFD in the text stays one
  EXPECT_EQ(withReplacementCharacters(valid), valid);
}

}  // namespace
}  // namespace Tarquell
