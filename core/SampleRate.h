#pragma once
// Time in seconds beside the buffer model. The classic ballistics count capture buffers; a
// detector that integrates sample by sample states its time constants in seconds, as the
// standards do, and turns them into frames at the rate it is given: the capture format's, never
// one assumed here.

#include <cstdint>

#include "core/StereoFrames.h"

namespace ppm {

struct SampleRate {
  std::int32_t FramesPerSecond = 0;  // one sample of each channel per frame; above 0

  constexpr double SecondsOf(double frames) const {
    return frames / static_cast<double>(FramesPerSecond);
  }
  constexpr double FramesIn(double seconds) const {
    return seconds * static_cast<double>(FramesPerSecond);
  }
  friend bool operator==(const SampleRate&, const SampleRate&) = default;
};

// How long one capture buffer lasts: 12.5 ms at 48 000 frames per second.
constexpr double BufferSeconds(SampleRate rate) { return rate.SecondsOf(FramesPerBuffer); }

// How many capture buffers arrive per second: 80 at 48 000 frames per second.
constexpr double BuffersPerSecond(SampleRate rate) {
  return static_cast<double>(rate.FramesPerSecond) / FramesPerBuffer;
}

}  // namespace ppm
