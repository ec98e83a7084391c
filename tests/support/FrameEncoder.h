#pragma once
// Sound as the device writes it into a capture buffer: frames of A then B, each a 16-bit
// little-endian two's-complement sample. The one encoder of the tests, the benchmarks and the
// test-signal tool.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/BufferEvaluation.h"

namespace ppm::test {

// Writes frame number `frame` of a run of frames: bytes must hold at least frame + 1 frames.
inline void PutFrame(std::span<std::byte> bytes, std::size_t frame, std::int16_t a,
                     std::int16_t b) {
  const auto put = [&bytes](std::size_t offset, std::int16_t sample) {
    const auto bits = static_cast<std::uint16_t>(sample);
    bytes[offset] = static_cast<std::byte>(bits & 0xFFu);
    bytes[offset + 1] = static_cast<std::byte>(bits >> 8);
  };
  const std::size_t offset = frame * static_cast<std::size_t>(BytesPerFrame);
  put(offset, a);
  put(offset + 2, b);
}

// One buffer whose every frame carries the same A and B.
inline std::array<std::byte, BufferBytes> ConstantBlock(std::int16_t a, std::int16_t b) {
  std::array<std::byte, BufferBytes> block{};
  for (std::size_t frame = 0; frame < static_cast<std::size_t>(FramesPerBuffer); ++frame) {
    PutFrame(block, frame, a, b);
  }
  return block;
}

}  // namespace ppm::test
