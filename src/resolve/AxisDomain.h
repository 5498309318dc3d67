#pragma once
#include <cstdint>
#include <string>

namespace Tarquell {

enum class AxisSlot : std::uint8_t { xPrimary = 0, xSecondary = 1, yPrimary = 2, ySecondary = 3 };
enum class AxisMark : std::uint8_t { none = 0, data = 1, derived = 2 };

// The kind of an axis' scale, read once from its "scale" key (see Scales.h); each kind keeps its
// domain, placement, ticks and labels in a file of its own.
enum class ScaleKind : std::uint8_t { linear = 0, log = 1, time = 2 };

struct AxisDomain {
  double min = 0.0;
  double max = 1.0;
  ScaleKind kind = ScaleKind::linear;
  // Log axes place values by their base-10 logarithm between logMin and logMax, the logarithms
  // of min and max (kept so that every layer and tick maps through the same numbers).
  double logMin = 0.0;
  double logMax = 1.0;
};

// The data values a slot's domain is made from: the smallest and the largest value over its
// layers, each with the padding of the layer holding it (the larger one on a tie).
struct DataExtent {
  bool any = false;
  double lo = 0.0;
  double hi = 0.0;
  float loPadding = 0.0f;
  float hiPadding = 0.0f;
  std::string loField;  // field paths holding the ends, for messages
  std::string hiField;
};

// Values a layer derives (bin counts) on a count axis, which starts at 0.
struct DerivedExtent {
  bool any = false;
  double max = 0.0;
  float padding = 0.0f;
  double minPositive = 0.0;  // smallest value above 0, 0 when none; for log axes
};

}  // namespace Tarquell
