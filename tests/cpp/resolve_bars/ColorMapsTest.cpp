/*
 * Checks the colour ramps and how a ColorScale maps a value onto them. rampColor reads a scheme's
 * table at a fraction from 0 to 1, clamping outside that range. colorFraction turns a value into
 * that fraction for a linear or log scale, with reverse and an optional midpoint, or into no value
 * where there is no colour, and colorOf combines the two. The parsers turn scheme and scale names
 * into enums and throw invalid_argument naming the bad text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "ExpectThrow.h"
#include "NonFinite.h"
#include "resolve/ColorMaps.h"

using namespace Tarquell;
using bars_test::kInf;
using bars_test::kNaN;

namespace {

// Ends and centre entries of each ramp, from the published definitions.
struct RampCase {
  // Expected colours at fractions 0, 0.5 and 1, as red, green, blue and alpha.
  ColorScheme scheme;
  Rgba first, centre, last;
};

class RampEnds : public ::testing::TestWithParam<RampCase> {};

TEST_P(RampEnds, EndsAndCentreOfTheTable) {
  const RampCase& c = GetParam();
  EXPECT_EQ(rampColor(c.scheme, 0.0), c.first);
  EXPECT_EQ(rampColor(c.scheme, 0.5), c.centre);
  EXPECT_EQ(rampColor(c.scheme, 1.0), c.last);
  // Out of range fractions clamp to the ends.
  EXPECT_EQ(rampColor(c.scheme, -3.0), c.first);
  EXPECT_EQ(rampColor(c.scheme, 7.0), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, RampEnds,
    ::testing::Values(RampCase{ColorScheme::viridis, {68, 1, 84, 255}, {33, 145, 140, 255}, {253, 231, 37, 255}},
                      RampCase{ColorScheme::magma, {0, 0, 4, 255}, {183, 55, 121, 255}, {252, 253, 191, 255}},
                      RampCase{ColorScheme::inferno, {0, 0, 4, 255}, {188, 55, 84, 255}, {252, 255, 164, 255}},
                      RampCase{ColorScheme::plasma, {13, 8, 135, 255}, {204, 71, 120, 255}, {240, 249, 33, 255}},
                      RampCase{ColorScheme::cividis, {0, 34, 78, 255}, {125, 124, 120, 255}, {254, 232, 56, 255}},
                      RampCase{ColorScheme::greys, {255, 255, 255, 255}, {149, 149, 149, 255}, {0, 0, 0, 255}},
                      RampCase{ColorScheme::blues, {247, 251, 255, 255}, {106, 174, 214, 255}, {8, 48, 107, 255}},
                      RampCase{ColorScheme::rdbu, {103, 0, 31, 255}, {246, 247, 247, 255}, {5, 48, 97, 255}}));

// Greys over lo to hi with the default kind, which the plain table cases show to be linear.
ColorScale scale(double lo, double hi) {
  ColorScale s;
  s.scheme = ColorScheme::greys;
  s.lo = lo;
  s.hi = hi;
  return s;
}

// One fraction case. An empty expected fraction means the value gets no colour.
struct FractionCase {
  const char* name;
  ColorScale scale;
  double value;
  std::optional<double> fraction;
};

// Takes the scale by value, so kLinear itself is left unchanged.
ColorScale with(ColorScale s, ColorScaleKind kind, bool reverse = false, std::optional<double> midpoint = {}) {
  s.kind = kind;
  s.reverse = reverse;
  s.midpoint = midpoint;
  return s;
}

class Fractions : public ::testing::TestWithParam<FractionCase> {};

TEST_P(Fractions, PlacesValuesOnTheRamp) {
  const FractionCase& c = GetParam();
  const std::optional<double> t = colorFraction(c.scale, c.value);
  // Presence is checked first, so a case expecting no colour never dereferences.
  ASSERT_EQ(t.has_value(), c.fraction.has_value());
  if (t) {
    EXPECT_DOUBLE_EQ(*t, *c.fraction);
  }
}

const ColorScale kLinear = scale(10, 20);

// kLinear maps v to (v - 10) / 10, so 12.5 gives 0.25, reversed gives 0.75, and a domain given as
// 20 to 10 gives the same 0.25. Log 1 to 1000 maps 10 to log10(10) / log10(1000) = 1/3. A zero
// span, or a log domain with a non-positive end, puts the value at 0.5. With midpoint 0 over -1 to
// 4, each side gets half the ramp: -0.5 is halfway up the lower half at 0.25, and 3 is three
// quarters up the upper half at 0.5 + 0.375 = 0.875.
INSTANTIATE_TEST_SUITE_P(
    Table, Fractions,
    ::testing::Values(
        FractionCase{"low_end", kLinear, 10, 0.0}, FractionCase{"high_end", kLinear, 20, 1.0},
        FractionCase{"inside", kLinear, 12.5, 0.25}, FractionCase{"below_clamps", kLinear, -5, 0.0},
        FractionCase{"above_clamps", kLinear, 1e300, 1.0}, FractionCase{"infinity_clamps", kLinear, kInf, 1.0},
        FractionCase{"nan_has_no_colour", kLinear, kNaN, std::nullopt},
        FractionCase{"reversed", with(kLinear, ColorScaleKind::linear, true), 12.5, 0.75},
        FractionCase{"domain_given_backwards", scale(20, 10), 12.5, 0.25},
        FractionCase{"zero_span_is_the_centre", scale(3, 3), 3, 0.5},
        FractionCase{"zero_span_any_value", scale(3, 3), -100, 0.5},
        FractionCase{"log_decades", with(scale(1, 1000), ColorScaleKind::log), 10, 1.0 / 3.0},
        FractionCase{"log_zero_has_no_colour", with(scale(1, 1000), ColorScaleKind::log), 0, std::nullopt},
        FractionCase{"log_negative_has_no_colour", with(scale(1, 1000), ColorScaleKind::log), -4, std::nullopt},
        FractionCase{"log_domain_not_positive", with(scale(-1, 1000), ColorScaleKind::log), 10, 0.5},
        // A midpoint splits the ramp in halves whatever the spans on either side.
        FractionCase{"midpoint_itself", with(scale(-1, 4), ColorScaleKind::linear, false, 0.0), 0.0, 0.5},
        FractionCase{"midpoint_lower_half", with(scale(-1, 4), ColorScaleKind::linear, false, 0.0), -0.5, 0.25},
        FractionCase{"midpoint_upper_half", with(scale(-1, 4), ColorScaleKind::linear, false, 0.0), 3.0, 0.875},
        FractionCase{"midpoint_reversed", with(scale(-1, 4), ColorScaleKind::linear, true, 0.0), 3.0, 0.125},
        FractionCase{"midpoint_outside_is_ignored", with(scale(0, 4), ColorScaleKind::linear, false, 9.0), 1.0,
                     0.25}),
    [](const auto& info) { return std::string(info.param.name); });

// The midpoint 0 lies a sixth of the way up -2 to 10, yet it gets the rdbu centre entry, while the
// ends get the ramp's ends.
TEST(ColorOf, MidpointValueTakesTheDivergingCentre) {
  ColorScale s = scale(-2, 10);
  s.scheme = ColorScheme::rdbu;
  s.midpoint = 0.0;
  EXPECT_EQ(colorOf(s, 0.0), (Rgba{246, 247, 247, 255}));
  EXPECT_EQ(colorOf(s, -2.0), (Rgba{103, 0, 31, 255}));
  EXPECT_EQ(colorOf(s, 10.0), (Rgba{5, 48, 97, 255}));
  EXPECT_EQ(colorOf(s, kNaN), std::nullopt);
}

// Names match regardless of letter case, and 'grays' is accepted for greys.
TEST(ParseColorScheme, NamesAndTheEnumerationMessage) {
  EXPECT_EQ(parseColorScheme("Viridis"), ColorScheme::viridis);
  EXPECT_EQ(parseColorScheme("RdBu"), ColorScheme::rdbu);
  EXPECT_EQ(parseColorScheme("grays"), ColorScheme::greys);
  EXPECT_EQ(parseColorScaleKind("LOG"), ColorScaleKind::log);
  expectThrow<std::invalid_argument>([] { parseColorScheme("jet"); },
                                     "parseColorScheme: unsupported color scheme 'jet'");
  expectThrow<std::invalid_argument>([] { parseColorScaleKind("sqrt"); },
                                     "parseColorScaleKind: unsupported color scale 'sqrt'");
}

}  // namespace
