#include "app/analysis/BufferAssembler.h"

#include <algorithm>
#include <cmath>

namespace ppm {

std::int16_t BufferAssembler::Sample(float x) {
  // The default rounding mode rounds an exact half to the even neighbour. A sample that is no
  // number carries no level.
  double scaled = std::nearbyint(static_cast<double>(x) * 32768.0);
  if (std::isnan(scaled)) scaled = 0.0;
  if (scaled > 32767.0 || scaled < -32768.0) {
    ++ClippedCount;
    scaled = scaled > 0.0 ? 32767.0 : -32768.0;
  }
  return static_cast<std::int16_t>(scaled);
}

void BufferAssembler::Add(std::span<const float> stereo) {
  for (std::size_t k = 0; k + 1 < stereo.size(); k += 2) {
    const std::int16_t a = Sample(stereo[k]);
    const std::int16_t b = Sample(stereo[k + 1]);
    const auto put = [this](std::size_t offset, std::int16_t sample) {
      const auto bits = static_cast<std::uint16_t>(sample);
      Buffer[offset] = static_cast<std::byte>(bits & 0xFFu);
      Buffer[offset + 1] = static_cast<std::byte>(bits >> 8);
    };
    const auto offset = static_cast<std::size_t>(Filled * BytesPerFrame);
    put(offset, a);
    put(offset + 2, b);
    ++FrameCount;
    if (++Filled == FramesPerBuffer) {
      OnBuffer(Buffer);
      Filled = 0;
    }
  }
}

void BufferAssembler::Finish() {
  if (Filled == 0) return;
  std::fill(Buffer.begin() + Filled * BytesPerFrame, Buffer.end(), std::byte{0});
  OnBuffer(Buffer);
  Filled = 0;
}

}  // namespace ppm
