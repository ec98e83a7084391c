#pragma once
// Test signals for the detectors: a signal that runs on across capture buffers, each frame
// computed from its number since the signal began, cut into the 600-frame buffers the device
// delivers.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "core/SampleRate.h"
#include "core/StereoFrames.h"
#include "tests/support/FrameEncoder.h"

namespace ppm::test {

using Block = std::array<std::byte, BufferBytes>;

struct Frame16 {
  std::int16_t A = 0;
  std::int16_t B = 0;
};

// A sample rounded to the nearest step and limited to 16 bits, as a converter clips.
inline std::int16_t ToSample(double value) {
  const double rounded = std::nearbyint(value);
  if (rounded > 32767.0) return 32767;
  if (rounded < -32768.0) return -32768;
  return static_cast<std::int16_t>(rounded);
}

// The magnitude (32768 is digital full scale) of a level in dBFS.
inline double MagnitudeOf(double dbfs) { return 32768.0 * std::pow(10.0, dbfs / 20.0); }

// A sine of the given crest magnitude that rises through zero at frame `zeroAt`.
inline std::int16_t SineSample(double crest, double hertz, SampleRate rate, std::int64_t frame,
                               std::int64_t zeroAt = 0) {
  const double cycles = hertz * rate.SecondsOf(static_cast<double>(frame - zeroAt));
  return ToSample(crest * std::sin(2.0 * std::numbers::pi * cycles));
}

// Buffer number `buffer` of a signal: signal(frame) gives the Frame16 of each frame number.
template <typename Signal>
Block BufferOf(std::int64_t buffer, const Signal& signal) {
  Block block{};
  for (int k = 0; k < FramesPerBuffer; ++k) {
    const Frame16 frame = signal(buffer * FramesPerBuffer + k);
    PutFrame(block, static_cast<std::size_t>(k), frame.A, frame.B);
  }
  return block;
}

}  // namespace ppm::test
