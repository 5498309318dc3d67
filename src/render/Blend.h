#pragma once
// The one pixel rule of the renderer: source-over on straight alpha, in 32-bit float.
// Every fast path elsewhere must produce exactly what blendGeneral produces.
#include <cstdint>

#include "scene/Geometry.h"

namespace Tarquell {

// Nearest integer, halves away from zero, without a libm call (the marker loops round
// two coordinates per marker). NaN, infinities and |x| >= 2^23 come back unchanged:
// such floats are already integral. Always inlined: a call per coordinate cost the dense
// marker loop a tenth of its time.
[[gnu::always_inline]] inline float roundHalfAway(float x) {
  if (!(x > -8388608.0f && x < 8388608.0f)) return x;
  const float t = static_cast<float>(static_cast<std::int32_t>(x));
  const float frac = x - t;  // exact: t and x share sign and |x - t| < 1
  // Without branches: random coordinates would mispredict half of them.
  return t + static_cast<float>(frac >= 0.5f) - static_cast<float>(frac <= -0.5f);
}

// Round halves away from zero and clamp to 0..255.
inline std::uint8_t roundToByte(float x) {
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  const int i = static_cast<int>(x);
  return static_cast<std::uint8_t>(x - static_cast<float>(i) >= 0.5f ? i + 1 : i);
}

// The per-colour terms of the rule, computed once per colour.
struct BlendSource {
  Rgba color;
  float sa = 1.0f;    // source alpha / 255
  float keep = 0.0f;  // 1 - sa
  float term[3] = {0.0f, 0.0f, 0.0f};  // (source / 255) * sa per channel
};

inline BlendSource makeBlendSource(Rgba c) {
  BlendSource s;
  s.color = c;
  s.sa = static_cast<float>(c.a) / 255.0f;
  s.keep = 1.0f - s.sa;
  s.term[0] = (static_cast<float>(c.r) / 255.0f) * s.sa;
  s.term[1] = (static_cast<float>(c.g) / 255.0f) * s.sa;
  s.term[2] = (static_cast<float>(c.b) / 255.0f) * s.sa;
  return s;
}

// Blends the source into one RGBA pixel. The evaluation order is part of the result:
// outA = (1 - sa) * da + sa; c = ((d / 255) * da * (1 - sa) + (s / 255) * sa) / outA * 255.
inline void blendGeneral(std::uint8_t* d, const BlendSource& s) {
  const float da = static_cast<float>(d[3]) / 255.0f;
  const float outA = s.keep * da + s.sa;
  if (outA <= 0.0f) {
    d[0] = d[1] = d[2] = 0;
  } else {
    for (int i = 0; i < 3; ++i) {
      const float c = ((static_cast<float>(d[i]) / 255.0f) * da * s.keep + s.term[i]) / outA * 255.0f;
      d[i] = roundToByte(c);
    }
  }
  d[3] = roundToByte(outA * 255.0f);
}

}  // namespace Tarquell
