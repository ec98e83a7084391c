#pragma once
// How the sound server hands the recorded sound to the meter: in fragments of two buffers. Each
// wake-up of the loop fills two buffers, and the GUI thread takes both in one wake-up. The needles
// are presented about 40 times a second anyway, so the picture moves as smoothly, a buffer later
// at most.

#include <cstdint>

#include "core/BufferEvaluation.h"

namespace ppm {

inline constexpr int BuffersPerFragment = 2;
inline constexpr std::uint32_t FragmentBytes = BuffersPerFragment * BufferBytes;

}  // namespace ppm
