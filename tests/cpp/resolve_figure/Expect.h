/*
 * Shared assertions: rectangles and points are compared field by field within a 1e-3 pixel
 * tolerance. The runtime-error check is re-exported into this namespace.
 */
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ExpectThrow.h"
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

using ::expectRuntimeError;

}  // namespace Tarquell::testing
