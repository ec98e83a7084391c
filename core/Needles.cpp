#include "core/Needles.h"

namespace ppm {

namespace {

void MoveNeedle(std::int32_t& needle, const ScaleTable& table, std::int32_t peak,
                CalibrationDivisor divisor) {
  const std::int32_t target = table.Entries[static_cast<std::size_t>(LevelIndex(peak, divisor))];
  // Falls one position per buffer (80 per second), rises at once.
  if (target < needle) {
    --needle;
  } else {
    needle = target;
  }
  // The lower limit first: table positions 0 and the needles' start value 0 both show as rest.
  if (needle <= 0) needle = NeedleRestPosition;
  if (needle > NeedleTopPosition) needle = NeedleTopPosition;
}

}  // namespace

void UpdateNeedles(NeedleState& needles, const ScaleTable& table, std::int32_t peakA,
                   std::int32_t peakB, CalibrationDivisor divisor) {
  MoveNeedle(needles.NeedleA, table, peakA, divisor);
  MoveNeedle(needles.NeedleB, table, peakB, divisor);
}

}  // namespace ppm
