#pragma once
// Stereo frames as float turned into what the meter reads: capture buffers of 600 frames of 16-bit
// samples, A then B. Each sample is rounded (ties to even) from x * 32768 and clipped to the 16-bit
// range; the clipped ones are counted, so that the analysis can say so.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <span>

#include "core/StereoFrames.h"

namespace ppm {

class BufferAssembler {
 public:
  using Block = std::span<const std::byte, BufferBytes>;

  // onBuffer gets every buffer as soon as it is full, in order.
  explicit BufferAssembler(std::function<void(Block)> onBuffer) : OnBuffer(std::move(onBuffer)) {}

  // Frames interleaved A then B.
  void Add(std::span<const float> stereo);
  // A last partial buffer is filled up with silence and handed on, as a recording that ends
  // mid-buffer would be; nothing when the frames ended with a whole buffer.
  void Finish();

  std::int64_t Frames() const { return FrameCount; }            // frames added
  std::int64_t ClippedSamples() const { return ClippedCount; }  // samples beyond 16 bits

 private:
  std::int16_t Sample(float x);

  std::function<void(Block)> OnBuffer;
  std::array<std::byte, BufferBytes> Buffer{};
  int Filled = 0;  // frames in Buffer
  std::int64_t FrameCount = 0;
  std::int64_t ClippedCount = 0;
};

}  // namespace ppm
