#include "core/BufferEvaluation.h"

namespace ppm {

namespace {

// The magnitudes of the left and right dials' signals in one frame.
struct FrameSignals {
  std::int32_t Left = 0;
  std::int32_t Right = 0;
};

std::int32_t DecodeSample(const std::byte* low) {
  const auto bits = static_cast<std::uint16_t>(std::to_integer<unsigned>(low[0]) |
                                               (std::to_integer<unsigned>(low[1]) << 8));
  return static_cast<std::int16_t>(bits);
}

// The three ways a frame's A and B become the two dials' magnitudes. Division truncates toward
// zero, so |x div n| = |x| div n and the laws work on unsigned magnitudes, where a division by a
// constant is a plain multiply and shift. The largest intermediate, |A - B| * 100, is 6 553 500.
std::uint32_t Magnitude(std::int32_t x) {
  const auto bits = static_cast<std::uint32_t>(x);
  return x < 0 ? 0u - bits : bits;
}

struct ChannelsAB {
  static FrameSignals Signals(std::int32_t a, std::int32_t b) {
    return {static_cast<std::int32_t>(Magnitude(a)), static_cast<std::int32_t>(Magnitude(b))};
  }
};

struct MidSideMinus6 {
  static FrameSignals Signals(std::int32_t a, std::int32_t b) {
    return {static_cast<std::int32_t>(Magnitude(a + b) / 2u),
            static_cast<std::int32_t>(Magnitude(a - b) / 2u)};
  }
};

// M divides before it multiplies and S after, so M is always a multiple of 100 while S is not.
struct MidSideMinus3 {
  static FrameSignals Signals(std::int32_t a, std::int32_t b) {
    return {static_cast<std::int32_t>(Magnitude(a + b) / 141u * 100u),
            static_cast<std::int32_t>(Magnitude(a - b) * 100u / 141u)};
  }
};

// A peak rises by a twentieth of the distance to a louder frame and never falls within a buffer.
// Written without a branch: in programme sound whether a frame is louder than the peak is close
// to a coin toss, and a mispredicted jump costs more than the division it would skip.
void RiseToward(std::int32_t& peak, std::int32_t magnitude) {
  const std::int32_t rise = magnitude - peak;
  peak += static_cast<std::int32_t>(static_cast<std::uint32_t>(rise > 0 ? rise : 0) / 20u);
}

template <typename Law>
BufferLevels EvaluateFrames(std::span<const std::byte, BufferBytes> block) {
  BufferLevels levels;
  std::int32_t magA = 0;
  std::int32_t magB = 0;
  const std::byte* frame = block.data();
  for (int k = 0; k < EvaluatedFrames; ++k, frame += BytesPerFrame) {
    const FrameSignals s = Law::Signals(DecodeSample(frame), DecodeSample(frame + 2));
    magA = s.Left;
    magB = s.Right;
    RiseToward(levels.PeakA, magA);
    RiseToward(levels.PeakB, magB);
  }
  levels.LastA = magA;
  levels.LastB = magB;
  return levels;
}

}  // namespace

BufferLevels EvaluateBuffer(std::span<const std::byte, BufferBytes> block, DialMode mode) {
  switch (mode) {
    case DialMode::AB: return EvaluateFrames<ChannelsAB>(block);
    case DialMode::MSMinus6: return EvaluateFrames<MidSideMinus6>(block);
    case DialMode::MSMinus3: return EvaluateFrames<MidSideMinus3>(block);
  }
  return EvaluateFrames<ChannelsAB>(block);
}

}  // namespace ppm
