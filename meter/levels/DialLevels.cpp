#include "meter/levels/DialLevels.h"

#include <algorithm>

#include "core/DialSignals.h"

namespace ppm {

DialLevels::DialLevels(SampleRate rate, const ScaleTable& table, Ballistics ballistics)
    : Rate(rate), Table(table), Chosen(ballistics),
      Detector(MakeDialDetector(ballistics, rate, table)) {}

DialLevels::~DialLevels() = default;

void DialLevels::SetBallistics(Ballistics ballistics) {
  if (ballistics == Chosen) return;
  Chosen = ballistics;
  Detector = MakeDialDetector(ballistics, Rate, Table);
}

void DialLevels::SetOverLamps(OverLamps source) { Lamps = source; }

void DialLevels::MeasureTruePeak(bool always) { TruePeakAlways = always; }

void DialLevels::Reset() { Detector->Reset(); }

DialLevelsReading DialLevels::Process(std::span<const std::byte, BufferBytes> block,
                                      DialMode mode, CalibrationDivisor divisor) {
  DialLevelsReading reading;
  reading.Dials = Detector->Process(block, mode, divisor);
  // Placeholder until true peak lands: the sample peaks over every frame.
  std::int32_t largestA = 0;
  std::int32_t largestB = 0;
  for (int k = 0; k < FramesPerBuffer; ++k) {
    const DialMagnitudes dials =
        DialMagnitudesOf(DecodeFrame(block.data() + k * BytesPerFrame), mode);
    largestA = std::max(largestA, dials.Left);
    largestB = std::max(largestB, dials.Right);
  }
  reading.SamplePeakA = largestA / 32768.0;
  reading.SamplePeakB = largestB / 32768.0;
  return reading;
}

}  // namespace ppm
