#include "meter/levels/DialLevels.h"

#include <algorithm>
#include <cmath>

#include "core/DialSignals.h"

namespace ppm {

namespace {

// 32768 is digital full scale, for both the sample and the true peak.
constexpr double FullScale = 32768.0;

// Each dial's largest magnitude over all the block's frames.
DialMagnitudes LargestOf(const DialBlock& dials) {
  DialMagnitudes largest;
  const std::span<const std::int32_t> left = dials.Left();
  const std::span<const std::int32_t> right = dials.Right();
  for (std::size_t k = 0; k < left.size(); ++k) {
    largest.Left = std::max(largest.Left, MagnitudeOf(left[k]));
    largest.Right = std::max(largest.Right, MagnitudeOf(right[k]));
  }
  return largest;
}

}  // namespace

DialLevels::DialLevels(SampleRate rate, const ScaleTable& table, Ballistics ballistics)
    : Rate(rate), Table(table), Chosen(ballistics),
      Detector(MakeDialDetector(ballistics, rate, table)),
      TruePeaks(rate) {}

DialLevels::~DialLevels() = default;

void DialLevels::SetBallistics(Ballistics ballistics) {
  if (ballistics == Chosen) return;
  Chosen = ballistics;
  Detector = MakeDialDetector(ballistics, Rate, Table);
}

void DialLevels::SetOverLamps(OverLamps source) { Lamps = source; }

void DialLevels::MeasureTruePeak(bool always) { TruePeakAlways = always; }

void DialLevels::Reset() {
  Detector->Reset();
  TruePeaks.Reset();
  Recent.Clear();
}

void DialLevels::PrimeTruePeak(DialMode mode) {
  // At the start of a recording its past is silence, and the step up from it is the programme's
  // own: the points between that silence and the first frame count.
  if (Recent.Empty()) {
    TruePeaks.Reset();
    return;
  }
  std::array<float, 2 * RecentFrames::Count> past{};
  const std::span<const StereoFrame, RecentFrames::Count> frames = Recent.Recorded();
  WithDialLaw(mode, [&](auto law) {
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const DialSignals values = decltype(law)::SignedOf(frames[k]);
      past[2 * k] = static_cast<float>(values.Left) / static_cast<float>(FullScale);
      past[2 * k + 1] = static_cast<float>(values.Right) / static_cast<float>(FullScale);
    }
  });
  TruePeaks.Prime(past);
}

ChannelPeaks DialLevels::FinishTruePeak() {
  if (!MeasuredLastBuffer) return {};
  return TruePeaks.Flush();
}

DialLevelsReading DialLevels::Process(const FrameBlock& block, DialMode mode,
                                      CalibrationDivisor divisor) {
  DialLevelsReading reading;
  MatrixDials(block, mode, Dials);
  reading.Dials = Detector->Process(Dials, divisor);
  const bool measure = Lamps == OverLamps::TruePeak || TruePeakAlways;
  // A measurement that starts again must not see the buffers of long ago in the filter's history,
  // nor one dial signal's frames as another's, nor start from silence in the middle of a tone.
  if (measure && (!MeasuredLastBuffer || mode != MeasuredMode)) PrimeTruePeak(mode);
  MeasuredLastBuffer = measure;
  MeasuredMode = mode;
  Recent.Keep(block);

  const DialMagnitudes largest = LargestOf(Dials);
  reading.SamplePeakA = largest.Left / FullScale;
  reading.SamplePeakB = largest.Right / FullScale;
  if (!measure) return reading;

  const std::span<const std::int32_t> left = Dials.Left();
  const std::span<const std::int32_t> right = Dials.Right();
  const std::size_t frames = left.size();
  // In digital silence every signal is 0: once the floats are zeros they need no writing again.
  const bool silent = largest.Left == 0 && largest.Right == 0;
  if (!silent || !SignalsSilent) {
    for (std::size_t k = 0; k < frames; ++k) {
      Signals[2 * k] = static_cast<float>(left[k]) / static_cast<float>(FullScale);
      Signals[2 * k + 1] = static_cast<float>(right[k]) / static_cast<float>(FullScale);
    }
  }
  SignalsSilent = silent && frames == Signals.size() / 2;
  const ChannelPeaks peaks = TruePeaks.Add(std::span<const float>(Signals).first(2 * frames));
  reading.TruePeakA = peaks.A;
  reading.TruePeakB = peaks.B;
  reading.TruePeakMeasured = true;
  if (Lamps == OverLamps::TruePeak) {
    // The true peak in the lamps' own units, against the same threshold: -1.5 dBFS becomes
    // -1.5 dBTP. The largest true peak there can be (the -3 dB law's M, with the filter's
    // overshoot) is far inside 32 bits.
    reading.Dials.LampLevelA = static_cast<std::int32_t>(std::lround(peaks.A * FullScale));
    reading.Dials.LampLevelB = static_cast<std::int32_t>(std::lround(peaks.B * FullScale));
  }
  return reading;
}

}  // namespace ppm
