/*
 * Checks that quotedForMessage wraps text in single quotes and, past kMaxQuotedBytes, keeps the
 * first 200 bytes and adds an ellipsis inside the quotes without splitting a multi-byte character.
 */
#include <gtest/gtest.h>

#include <string>

#include "template/MessageText.h"

namespace Tarquell {
namespace {

struct QuoteCase {
  const char* name;
  std::string text;
  std::string quoted;
};

TEST(MessageText, LongValuesAreCutAtACharacterBoundary) {
  static_assert(kMaxQuotedBytes == 200);
  const std::string full(200, 'a');  // the whole quotable length
  const std::string oneShort(199, 'a');
  const std::string twoShort(198, 'a');
  const std::string euro = "\xE2\x82\xAC";
  const QuoteCase cases[] = {
      {"short", "abc", "'abc'"},
      {"empty", "", "''"},
      {"exactly the limit", full, "'" + full + "'"},
      {"one byte over", full + "b", "'" + full + "...'"},
      {"huge", std::string(1 << 20, 'a'), "'" + full + "...'"},
      // A three-byte character across the cut is left out whole.
      {"character across the cut", oneShort + euro + "zz", "'" + oneShort + "...'"},
      {"character ending at the cut", twoShort + "\xC3\xA9" + "zz", "'" + twoShort + "\xC3\xA9...'"},
  };
  // With 199 bytes there is one byte of room, so the three-byte character is dropped whole; 198
  // bytes plus two escaped bytes end exactly at 200 and are kept.
  for (const QuoteCase& c : cases) EXPECT_EQ(quotedForMessage(c.text), c.quoted) << c.name;
}

}  // namespace
}  // namespace Tarquell
