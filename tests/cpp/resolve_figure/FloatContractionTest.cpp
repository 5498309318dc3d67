// Layout floats must not depend on the build: a compiler allowed to fuse a * b + c into one
// instruction (FMA) rounds once instead of twice and moves tick positions by an ulp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "resolve/AxisLayout.h"

using namespace Tarquell;

namespace {

// Rounded after the product and again after the sum, as the engine's source reads.
float unfused(float a, float b, float c) {
  volatile float product = a * b;
  return product + c;
}

}  // namespace

TEST(FloatContraction, TickPositionsRoundTheProductBeforeTheSum) {
  int differing = 0;
  for (const float tickWidth : {0.3f, 1.7f, 2.9f}) {
    for (float length = 100.0f; length < 140.0f; length += 0.37f) {
      const std::uint32_t count = 11;
      const std::vector<float> positions = tickPositions(length, tickWidth, count);
      ASSERT_EQ(positions.size(), count);
      const float inset = tickWidth * 0.5f;
      const float step = (length - inset - inset) / static_cast<float>(count - 1);
      for (std::uint32_t i = 0; i < count; ++i) {
        const float expected = unfused(step, static_cast<float>(i), inset);
        EXPECT_EQ(positions[i], expected) << "length " << length << " tick " << i;
        if (std::fmaf(step, static_cast<float>(i), inset) != expected) ++differing;
      }
    }
  }
  // The table holds cases where a fused multiply-add gives another float; without them the
  // test could not notice contraction.
  EXPECT_GT(differing, 0);
}
