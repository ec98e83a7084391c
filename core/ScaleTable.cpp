#include "core/ScaleTable.h"

#include <cmath>

namespace ppm {

namespace {

struct ScaleSegment {
  std::int32_t FirstIndex;
  std::int32_t LastIndex;
  std::int32_t FirstPosition;
  std::int32_t LastPosition;
};

// Segment ends at the dial's nine tick positions: start of scale, marks 1 to 7, end of scale.
// Mark 4 (position 130) sits at index 653, 14 dB below the end of the scale.
constexpr ScaleSegment ScaleSegments[] = {
    {0, 154, 0, 25},        {154, 256, 25, 56},     {256, 410, 56, 89},
    {410, 653, 89, 130},    {653, 1037, 130, 170},  {1037, 1626, 170, 204},
    {1626, 2598, 204, 237}, {2598, 3277, 237, 255},
};

}  // namespace

void FillScaleSegment(ScaleTable& table, std::int32_t i0, std::int32_t i1, std::int32_t p0,
                      std::int32_t p1) {
  // The running sum, not p0 + (i - i0) * step: at 13 indices where exact arithmetic gives a half,
  // the accumulated error decides the rounding, and the dial face depends on these entries.
  const double step = static_cast<double>(p1 - p0) / static_cast<double>(i1 - i0);
  double x = p0;
  for (std::int32_t i = i0; i <= i1; ++i) {
    if (i >= 0 && i <= ScaleTableLastIndex) {
      table.Entries[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(std::nearbyint(x));
    }
    x += step;
  }
}

void BuildScaleTable(ScaleTable& table) {
  for (const ScaleSegment& s : ScaleSegments) {
    FillScaleSegment(table, s.FirstIndex, s.LastIndex, s.FirstPosition, s.LastPosition);
  }
}

std::int32_t LevelIndex(std::int32_t peak, CalibrationDivisor divisor) {
  // Peaks are never negative and divisors at least 1; the guards only keep a lookup in the table.
  const std::int32_t index = peak / (divisor < 1 ? 1 : divisor);
  if (index < 0) return 0;
  return index > ScaleTableLastIndex ? ScaleTableLastIndex : index;
}

}  // namespace ppm
