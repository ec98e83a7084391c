#pragma once
// The classic ballistics as a detector: each buffer's quasi-peaks from its first 597 frames, mapped
// through the scale table, the needles rising at once and falling one position per buffer; the
// lamps look at the loudest of those frames. It counts buffers, not seconds: its time in seconds
// is the buffer's (BufferSeconds, FallPositionsPerSecond). A needle at its quasi-peak's position
// reads the quasi-peak; a needle falling from a louder buffer reads the level its position shows
// on the scale law.

#include "core/BufferEvaluation.h"
#include "core/DialDetector.h"
#include "core/ScaleTable.h"

namespace ppm {

class ClassicDetector final : public DialDetector {
 public:
  // table is read at every buffer as it stands then (all 0 until the face is first painted); it
  // must outlive the detector.
  explicit ClassicDetector(const ScaleTable& table) : Table(table) {}

  void Reset() override;
  DialReading Process(std::span<const std::byte, BufferBytes> block, DialMode mode,
                      CalibrationDivisor divisor) override;

 private:
  const ScaleTable& Table;
  NeedleState Needles;  // NeedleA, NeedleB: 0 until the first buffer
};

}  // namespace ppm
