#pragma once
#include <cstdint>

namespace Tarquell {

enum class AxisSlot : std::uint8_t { xPrimary = 0, xSecondary = 1, yPrimary = 2, ySecondary = 3 };
enum class AxisMark : std::uint8_t { none = 0, data = 1, derived = 2 };

struct AxisDomain {
  double min = 0.0;
  double max = 1.0;
  // Log axes place values by their base-10 logarithm between logMin and logMax, the logarithms
  // of min and max (kept so that every layer and tick maps through the same numbers).
  bool log = false;
  double logMin = 0.0;
  double logMax = 1.0;
};

}  // namespace Tarquell
