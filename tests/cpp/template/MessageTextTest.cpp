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
  const std::string a256(256, 'a');
  const std::string a255(255, 'a');
  const std::string a254(254, 'a');
  const std::string euro = "\xE2\x82\xAC";
  const QuoteCase cases[] = {
      {"short", "abc", "'abc'"},
      {"empty", "", "''"},
      {"exactly the limit", a256, "'" + a256 + "'"},
      {"one byte over", a256 + "b", "'" + a256 + "...'"},
      {"huge", std::string(1 << 20, 'a'), "'" + a256 + "...'"},
      // A three-byte character across the cut is left out whole.
      {"character across the cut", a255 + euro + "zz", "'" + a255 + "...'"},
      {"character ending at the cut", a254 + "\xC3\xA9" + "zz", "'" + a254 + "\xC3\xA9...'"},
  };
  for (const QuoteCase& c : cases) EXPECT_EQ(quotedForMessage(c.text), c.quoted) << c.name;
}

}  // namespace
}  // namespace Tarquell
