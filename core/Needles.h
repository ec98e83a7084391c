#pragma once
// Needle ballistics: an instant rise, a fall of one scale position per buffer, rest at 1.

#include <cstdint>

#include "core/Calibration.h"
#include "core/ScaleTable.h"

namespace ppm {

struct NeedleState {
  std::int32_t NeedleA = 0;  // left dial (A or M), scale position; 1-255 once running
  std::int32_t NeedleB = 0;  // right dial (B or S)
};

void UpdateNeedles(NeedleState& needles, const ScaleTable& table, std::int32_t peakA,
                   std::int32_t peakB, CalibrationDivisor divisor);

}  // namespace ppm
