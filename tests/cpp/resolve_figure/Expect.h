#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "scene/Geometry.h"

namespace Tarquell::testing {

constexpr float kPixelTolerance = 1e-3f;

inline void expectRect(const RectF& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, kPixelTolerance);
  EXPECT_NEAR(r.y, y, kPixelTolerance);
  EXPECT_NEAR(r.width, w, kPixelTolerance);
  EXPECT_NEAR(r.height, h, kPixelTolerance);
}

inline void expectPoint(const PointF& p, float x, float y) {
  EXPECT_NEAR(p.x, x, kPixelTolerance);
  EXPECT_NEAR(p.y, y, kPixelTolerance);
}

// The call must throw std::runtime_error with exactly this message.
template <class F>
void expectRuntimeError(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

}  // namespace Tarquell::testing
