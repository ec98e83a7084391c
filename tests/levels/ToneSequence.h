#pragma once
// The loudness standards' test signals, made from their published recipes: stretches of a sine
// tone (1 kHz unless a case names another frequency) on A and B at given peak levels in dBFS, or
// digital silence, one after the other. The phase runs on from the first frame of the signal to
// the last, through every level change and silence, and every stretch lasts its duration
// rounded to whole frames. Frames come out a block at a time, as doubles (1.0 is full scale)
// for the float path and as a capture buffer of 16-bit samples (rounded, clipped to the 16-bit
// range) for the buffer path.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/StereoFrames.h"
#include "tests/support/FrameEncoder.h"

namespace ppm::test {

struct ToneStretch {
  double Seconds = 0.0;
  std::optional<double> DbfsA;  // empty: silence on A
  std::optional<double> DbfsB;  // empty: silence on B
};

inline ToneStretch Tone(double seconds, double dbfs) { return {seconds, dbfs, dbfs}; }
inline ToneStretch Silence(double seconds) { return {seconds, std::nullopt, std::nullopt}; }

class ToneSequence {
 public:
  explicit ToneSequence(const std::vector<ToneStretch>& stretches, int framesPerSecond = 48000,
                        double frequencyHz = 1000.0, double startPhase = 0.0)
      : Rate(framesPerSecond), FrequencyHz(frequencyHz), StartPhase(startPhase) {
    for (const ToneStretch& s : stretches) {
      Total += static_cast<std::size_t>(std::llround(s.Seconds * Rate));
      Ends.push_back(Total);
      Amplitudes.push_back({Amplitude(s.DbfsA), Amplitude(s.DbfsB)});
    }
  }

  std::size_t TotalFrames() const { return Total; }
  std::size_t FramesDone() const { return Next; }
  bool Done() const { return Next == Total; }
  double SecondsDone() const { return static_cast<double>(Next) / Rate; }

  // The next frames into `interleaved` (A then B); returns how many, fewer only at the end.
  std::size_t Fill(std::span<double> interleaved) {
    const std::size_t frames = std::min(interleaved.size() / 2, Total - Next);
    for (std::size_t k = 0; k < frames; ++k, ++Next) {
      while (Next >= Ends[Current]) ++Current;
      const double phase = StartPhase + 2.0 * std::numbers::pi * FrequencyHz *
                                            static_cast<double>(Next) / Rate;
      const double wave = std::sin(phase);
      interleaved[2 * k] = Amplitudes[Current].first * wave;
      interleaved[2 * k + 1] = Amplitudes[Current].second * wave;
    }
    return frames;
  }

 private:
  static double Amplitude(const std::optional<double>& dbfs) {
    return dbfs ? std::pow(10.0, *dbfs / 20.0) : 0.0;
  }

  std::vector<std::size_t> Ends;                      // the frame after each stretch
  std::vector<std::pair<double, double>> Amplitudes;  // each stretch's A and B; 1.0 full scale
  double Rate;
  double FrequencyHz;
  double StartPhase;
  std::size_t Total = 0;
  std::size_t Next = 0;
  std::size_t Current = 0;
};

// One sample as the capture records it: rounded, and clipped where full scale would overflow.
inline std::int16_t SixteenBit(double sample) {
  return static_cast<std::int16_t>(
      std::clamp(std::llround(sample * 32768.0), -32768LL, 32767LL));
}

// `frames` frames of doubles as a capture buffer, silence after them.
inline std::array<std::byte, BufferBytes> CaptureBuffer(std::span<const double> interleaved,
                                                        std::size_t frames) {
  std::array<std::byte, BufferBytes> block{};
  for (std::size_t k = 0; k < frames; ++k) {
    PutFrame(block, k, SixteenBit(interleaved[2 * k]), SixteenBit(interleaved[2 * k + 1]));
  }
  return block;
}

}  // namespace ppm::test
