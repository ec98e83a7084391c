#pragma once
// Needle ballistics: an instant rise, a fall of one scale position per buffer, rest at 1.

#include <cstdint>

#include "core/Calibration.h"
#include "core/SampleRate.h"
#include "core/ScaleTable.h"

namespace ppm {

// A needle rests at 1 and stops at 255, the end of the scale.
inline constexpr std::int32_t NeedleRestPosition = 1;
inline constexpr std::int32_t NeedleTopPosition = 255;
// A needle falls one position per buffer: within this many buffers, one per position of the scale
// (0 to 255), it has fallen from wherever it stood to rest.
inline constexpr std::int32_t BuffersToFallWholeScale = NeedleTopPosition + 1;

struct NeedleState {
  std::int32_t NeedleA = 0;  // left dial (A or M), scale position; 1-255 once running
  std::int32_t NeedleB = 0;  // right dial (B or S)
};

// The fall in seconds: one position per buffer, 80 positions a second at 48 000 frames a second,
// so a needle falls from the top of the scale (255) to rest (1) in 3.175 s.
constexpr double FallPositionsPerSecond(SampleRate rate) { return BuffersPerSecond(rate); }

void UpdateNeedles(NeedleState& needles, const ScaleTable& table, std::int32_t peakA,
                   std::int32_t peakB, CalibrationDivisor divisor);

}  // namespace ppm
