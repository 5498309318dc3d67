/*
 * Table-driven tests for appendDashed, which cuts a polyline into the pieces drawn by a dash
 * pattern of alternating on and off lengths. Each case names itself and lists the line, the
 * pattern and the expected pieces; the test checks the piece count and points, and that every
 * piece keeps the input's colour and width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "scene/Dashes.h"

using namespace Tarquell;

namespace {

using Points = std::vector<PointF>;

struct DashCase {
  const char* name;
  Points line;
  std::vector<float> dash;
  std::vector<Points> pieces;
};

class DashPieces : public ::testing::TestWithParam<DashCase> {};

TEST_P(DashPieces, CutsTheLineIntoItsOnPieces) {
  const DashCase& c = GetParam();
  std::vector<DrawCommand> out;
  appendDashed(PolylineCommand{c.line, Rgba{1, 2, 3, 4}, 3.0f, LineCap::butt, LineJoin::bevel}, c.dash, out);
  ASSERT_EQ(out.size(), c.pieces.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto& piece = std::get<PolylineCommand>(out[i]);
    EXPECT_EQ(piece.points, c.pieces[i]) << "piece " << i;
    EXPECT_EQ(piece.color, (Rgba{1, 2, 3, 4}));
    EXPECT_EQ(piece.width, 3.0f);
  }
}

// In "starts off", the pattern 0 on, 3 off, 2 on, 1 off draws 3 to 5, skips a zero-length dash at
// 6, and draws 9 to 11, cut to 10 at the line's end.
INSTANTIATE_TEST_SUITE_P(
    Patterns, DashPieces,
    ::testing::Values(
        DashCase{"solid", {{0, 0}, {13, 0}}, {}, {{{0, 0}, {13, 0}}}},
        DashCase{"straight", {{0, 0}, {13, 0}}, {4, 2}, {{{0, 0}, {4, 0}}, {{6, 0}, {10, 0}}, {{12, 0}, {13, 0}}}},
        // The pattern runs on over the corner, which stays in the piece.
        DashCase{"corner", {{0, 0}, {3, 0}, {3, 4}}, {5, 1}, {{{0, 0}, {3, 0}, {3, 2}}, {{3, 3}, {3, 4}}}},
        DashCase{"starts off", {{0, 0}, {10, 0}}, {0, 3, 2, 1}, {{{3, 0}, {5, 0}}, {{9, 0}, {10, 0}}}},
        // Dashes of length 0 draw nothing, as butt-capped dashes do.
        DashCase{"dots of nothing", {{0, 0}, {10, 0}}, {0, 2}, {}},
        // A segment of no measurable length ends the piece before it.
        DashCase{"infinite segment", {{0, 0}, {2, 0}, {INFINITY, 0}, {5, 0}}, {100, 1}, {{{0, 0}, {2, 0}}}}),
    [](const auto& info) {
      // gtest allows only letters, digits and underscores in test names, so spaces become
      // underscores.
      std::string name = info.param.name;
      for (char& ch : name) ch = ch == ' ' ? '_' : ch;
      return name;
    });

}  // namespace
