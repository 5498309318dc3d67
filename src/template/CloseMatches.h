#pragma once
// "Did you mean" suggestions, ranked as Python's difflib.get_close_matches ranks them, so the
// names a message suggests are the ones a Python user would compute.
#include <string>
#include <string_view>
#include <vector>

namespace Tarquell {

// difflib.SequenceMatcher(None, a, b).ratio() over code points (invalid UTF-8 bytes count as
// one character each). The junk heuristic difflib applies from 200 characters on is left out.
double similarityRatio(std::string_view a, std::string_view b);

// difflib.get_close_matches(word, possibilities, n, cutoff): best first, ties by larger name.
// Names longer than 1000 bytes are neither matched nor suggested.
std::vector<std::string> closeMatches(std::string_view word, const std::vector<std::string>& possibilities,
                                      std::size_t n = 3, double cutoff = 0.6);

// "; did you mean 'a', 'b' or 'c'?" for the close matches of `word`, or "" when there are none
// (names quoted with quotedForMessage).
std::string didYouMean(std::string_view word, const std::vector<std::string>& possibilities);

}  // namespace Tarquell
