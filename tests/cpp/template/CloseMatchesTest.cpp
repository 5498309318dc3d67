// Suggestions must be the ones Python's difflib gives; expected values were computed with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "template/CloseMatches.h"

namespace Tarquell {
namespace {

// Two strings and the ratio difflib gives for them.
struct RatioCase {
  std::string a, b;
  double ratio;
};

class SimilarityRatio : public testing::TestWithParam<RatioCase> {};

TEST_P(SimilarityRatio, MatchesDifflib) {
  const RatioCase& c = GetParam();
  // EXPECT_DOUBLE_EQ allows a few units in the last place, which matters for ratios like 2/3 and
  // 5/6.
  EXPECT_DOUBLE_EQ(similarityRatio(c.a, c.b), c.ratio);
}

// The ratio is 2*M/T, with M the matched characters and T the total length. For 'abcd' against
// 'bcda', 'bcd' matches, giving 2*3/8 = 0.75, and two empty strings give 1.0.
INSTANTIATE_TEST_SUITE_P(Cases, SimilarityRatio,
                         testing::Values(RatioCase{"abcd", "bcda", 0.75}, RatioCase{"title", "titel", 0.8},
                                         RatioCase{"", "a", 0.0}, RatioCase{"", "", 1.0},
                                         RatioCase{"aaab", "abaa", 0.5}, RatioCase{"qabxcd", "abycdf", 2.0 / 3},
                                         // code points, not bytes: ü is one character
                                         RatioCase{"z\xC3\xBCrich", "zurich", 5.0 / 6}));

// A word, its candidate names, and the get_close_matches result expected from difflib.
struct MatchCase {
  std::string word;
  std::vector<std::string> possibilities;
  std::vector<std::string> expected;
};

class CloseMatches : public testing::TestWithParam<MatchCase> {};

TEST_P(CloseMatches, MatchesDifflib) {
  const MatchCase& c = GetParam();
  EXPECT_EQ(closeMatches(c.word, c.possibilities), c.expected);
}

// Candidates scoring 0.6 or more are kept, best first. 'ab' against 'abab' scores 2*2/6 = 0.67 and
// is kept, while 'ba' scores 0.5 and is dropped. At most three are returned: four candidates all
// scoring 0.75 give aaa4, aaa3, aaa2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseMatches,
    testing::Values(MatchCase{"titel", {"title", "titlePlacement", "text", "legends"}, {"title"}},
                    MatchCase{"fontsize", {"fontSize", "fontFamily", "fontStyle", "fontWeight"}, {"fontSize"}},
                    MatchCase{"abc", {"xyz"}, {}},
                    MatchCase{"ab", {"ba", "ab", "abab"}, {"ab", "abab"}},  // best first, below 0.6 dropped
                    // equal scores: the larger name first
                    MatchCase{"z\xC3\xBCrich", {"zurich", "z\xC3\xBCrick"}, {"z\xC3\xBCrick", "zurich"}},
                    MatchCase{"aaaa", {"aaa1", "aaa2", "aaa3", "aaa4"}, {"aaa4", "aaa3", "aaa2"}}));

// Returns text to append to a message: "; did you mean" with the suggestions, commas between them
// and "or" before the last, or an empty string when nothing is close.
TEST(DidYouMean, ListsUpToThreeSuggestions) {
  EXPECT_EQ(didYouMean("titel", {"title", "text"}), "; did you mean 'title'?");
  EXPECT_EQ(didYouMean("aaaa", {"aaa1", "aaa2"}), "; did you mean 'aaa2' or 'aaa1'?");
  EXPECT_EQ(didYouMean("aaaa", {"aaa1", "aaa2", "aaa3"}), "; did you mean 'aaa3', 'aaa2' or 'aaa1'?");
  EXPECT_EQ(didYouMean("zzz", {"title"}), "");
}

// A name this long is left out whether it is the word or a candidate, so even an exact match gives
// nothing, while the shorter candidates are still compared.
TEST(DidYouMean, HugeNamesAreNotCompared) {
  const std::string huge(5000, 'a');
  EXPECT_EQ(closeMatches(huge, {huge}), std::vector<std::string>{});
  EXPECT_EQ(closeMatches("title", {huge, "title"}), std::vector<std::string>{"title"});
}

}  // namespace
}  // namespace Tarquell
