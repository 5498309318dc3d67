#pragma once
// The pieces of a colour bar: its strip of colours and its ticks along the colour scale's domain.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "resolve/ColorMaps.h"
#include "scene/DrawRecords.h"

namespace Tarquell {

inline constexpr std::uint32_t kColorBarCells = 256;

struct ColorBarTick {
  double value = 0.0;
  double fraction = 0.0;  // along the bar, 0 at the domain's low end
  std::string label;
};

// Where a value sits along the bar: linear in the value (or its log10 on a log scale) between the
// domain's ends; NaN outside the scale's reach. A domain of zero span puts everything at 0.5.
double colorBarFraction(const ColorScale& scale, double value);

// Up to about `tickCount` + 1 ticks at round values inside the domain (powers of ten on a log
// scale), labelled by `format` ("auto" or a tick label pattern; errors name
// '<barPath>.tickLabelFormat'). A
// domain of zero span has one tick at its value.
std::vector<ColorBarTick> colorBarTicks(const ColorScale& scale, std::uint32_t tickCount, std::string_view format,
                                        std::string_view barPath);

// The strip over `rect`: kColorBarCells cells from the low end (bottom, or left when horizontal)
// to the high end, each the colour of the value at its centre.
ImageCommand colorBarStrip(const ColorScale& scale, const RectF& rect, bool vertical);

}  // namespace Tarquell
