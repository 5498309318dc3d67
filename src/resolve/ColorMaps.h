#pragma once
// Continuous colour scales: a value, its domain and a tabled 256-entry ramp give a colour.
#include <array>
#include <cstdint>
#include <optional>

#include "scene/Geometry.h"
#include "spec/Enums.h"

namespace Tarquell {

inline constexpr std::size_t kColorSchemeCount = 8;
inline constexpr std::size_t kColorRampSize = 256;

struct RampEntry {
  std::uint8_t r, g, b;
};
using ColorRamp = std::array<RampEntry, kColorRampSize>;

// Indexed by ColorScheme (tables in ColorMapTables.cpp, written by tools/make_color_maps.py).
extern const ColorRamp kColorRamps[kColorSchemeCount];

struct ColorScale {
  ColorScheme scheme = ColorScheme::viridis;
  ColorScaleKind kind = ColorScaleKind::linear;
  double lo = 0.0, hi = 1.0;        // the domain; lo may equal hi
  bool reverse = false;
  std::optional<double> midpoint;   // a value placed at the ramp's centre (diverging schemes)
};

// Where a value falls on the ramp, 0 at lo and 1 at hi, clamped to [0, 1]. Nothing for values
// that have no colour: NaN, and on a log scale values <= 0. A domain of zero span puts every
// value at the centre.
std::optional<double> colorFraction(const ColorScale& scale, double value);

// The ramp entry of a fraction: 256 equal buckets, 1 in the last.
Rgba rampColor(ColorScheme scheme, double fraction);

std::optional<Rgba> colorOf(const ColorScale& scale, double value);

}  // namespace Tarquell
