#pragma once
// One capture buffer of 16-bit stereo frames reduced to two quasi-peaks and two last-frame
// magnitudes, in A/B or in M/S with either M-S law.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/DialMode.h"
#include "core/StereoFrames.h"

namespace ppm {

inline constexpr int EvaluatedFrames = 597;   // frames 597-599 are never read

struct BufferLevels {
  std::int32_t PeakA = 0;  // quasi-peak of the left dial's signal (A or M)
  std::int32_t PeakB = 0;  // quasi-peak of the right dial's signal (B or S)
  std::int32_t LastA = 0;  // magnitude of the left signal in frame 596
  std::int32_t LastB = 0;  // magnitude of the right signal in frame 596
};

BufferLevels EvaluateBuffer(std::span<const std::byte, BufferBytes> block, DialMode mode);

}  // namespace ppm
