#include "core/ClassicDetector.h"

namespace ppm {

void ClassicDetector::Reset() { Needles = NeedleState{0, 0}; }

DialReading ClassicDetector::Process(std::span<const std::byte, BufferBytes> block, DialMode mode,
                                     CalibrationDivisor divisor) {
  const BufferLevels levels = EvaluateBuffer(block, mode);
  UpdateNeedles(Needles, Table, levels.PeakA, levels.PeakB, divisor);
  return DialReading{Needles, levels.LoudestA, levels.LoudestB};
}

}  // namespace ppm
