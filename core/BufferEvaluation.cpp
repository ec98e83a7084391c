#include "core/BufferEvaluation.h"

#include "core/DialSignals.h"

namespace ppm {

namespace {

// A peak rises by a twentieth of the distance to a louder frame and never falls within a buffer.
// Written without a branch: in programme sound whether a frame is louder than the peak is close
// to a coin toss, and a mispredicted jump costs more than the division it would skip.
void RiseToward(std::int32_t& peak, std::int32_t magnitude) {
  const std::int32_t rise = magnitude - peak;
  peak += static_cast<std::int32_t>(static_cast<std::uint32_t>(rise > 0 ? rise : 0) / 20u);
}

// The loudest frame so far; a conditional move, not a jump, for the same reason.
void KeepLoudest(std::int32_t& loudest, std::int32_t magnitude) {
  loudest = magnitude > loudest ? magnitude : loudest;
}

template <typename Law>
BufferLevels EvaluateFrames(std::span<const std::byte, BufferBytes> block) {
  BufferLevels levels;
  const std::byte* frame = block.data();
  for (int k = 0; k < EvaluatedFrames; ++k, frame += BytesPerFrame) {
    const DialMagnitudes dials = Law::Of(DecodeFrame(frame));
    RiseToward(levels.PeakA, dials.Left);
    RiseToward(levels.PeakB, dials.Right);
    KeepLoudest(levels.LoudestA, dials.Left);
    KeepLoudest(levels.LoudestB, dials.Right);
  }
  return levels;
}

}  // namespace

BufferLevels EvaluateBuffer(std::span<const std::byte, BufferBytes> block, DialMode mode) {
  return WithDialLaw(mode, [block](auto law) { return EvaluateFrames<decltype(law)>(block); });
}

}  // namespace ppm
