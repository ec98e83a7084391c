#include "core/ScaleTable.h"

#include <cmath>

namespace ppm {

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
  // One straight segment between each pair of neighbouring marks.
  for (std::size_t m = 1; m < ScaleMarks.size(); ++m) {
    const ScaleMark& from = ScaleMarks[m - 1];
    const ScaleMark& to = ScaleMarks[m];
    FillScaleSegment(table, from.LevelIndex, to.LevelIndex, from.Position, to.Position);
  }
}

std::int32_t LevelIndex(std::int32_t peak, CalibrationDivisor divisor) {
  // Peaks are never negative and divisors at least 1; the guards only keep a lookup in the table.
  const std::int32_t index = peak / (divisor < 1 ? 1 : divisor);
  if (index < 0) return 0;
  return index > ScaleTableLastIndex ? ScaleTableLastIndex : index;
}

double ScaleIndexAt(std::int32_t position) {
  if (position <= ScaleMarks.front().Position) return ScaleMarks.front().LevelIndex;
  for (std::size_t m = 1; m < ScaleMarks.size(); ++m) {
    const ScaleMark& from = ScaleMarks[m - 1];
    const ScaleMark& to = ScaleMarks[m];
    if (position <= to.Position) {
      return from.LevelIndex + static_cast<double>(position - from.Position) *
                                   static_cast<double>(to.LevelIndex - from.LevelIndex) /
                                   static_cast<double>(to.Position - from.Position);
    }
  }
  return ScaleMarks.back().LevelIndex;
}

}  // namespace ppm
