#pragma once
#include <cstdint>

namespace Tarquell {

enum class AxisSlot : std::uint8_t { xPrimary = 0, xSecondary = 1, yPrimary = 2, ySecondary = 3 };
enum class AxisMark : std::uint8_t { none = 0, data = 1, derived = 2 };

struct AxisDomain {
  double min = 0.0;
  double max = 1.0;
};

}  // namespace Tarquell
