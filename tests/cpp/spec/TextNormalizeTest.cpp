/*
 * Checks that trimLower trims ASCII whitespace and lowercases ASCII letters only, leaving other
 * bytes untouched.
 */
#include <gtest/gtest.h>

#include "spec/TextNormalize.h"

using namespace Tarquell;

TEST(TextNormalize, TrimsFormatSpaceAndLowersAsciiOnly) {
  EXPECT_EQ(trimLower(" \t\n\v\f\rAbC\xC3\x84 \r"), "abc\xC3\x84");
  EXPECT_EQ(trimLower("   "), "");
  EXPECT_EQ(lowerAscii("A B-C"), "a b-c");
}
