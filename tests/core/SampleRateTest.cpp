// The classic ballistics, which count buffers, told in seconds at the rate the capture records:
// how long a buffer lasts, how fast a needle falls, and the way back from seconds to frames.
#include "core/SampleRate.h"

#include <gtest/gtest.h>

#include "core/Needles.h"

namespace ppm {
namespace {

struct RateCase {
  std::int32_t FramesPerSecond;
  double BufferSeconds;
  double FallPositionsPerSecond;
  double SecondsFromTopToRest;  // 254 positions, 255 down to 1
};

TEST(SampleRateTest, TheClassicBallisticsInSeconds) {
  constexpr RateCase Cases[] = {
      {48000, 0.0125, 80.0, 3.175},               // the meter's capture
      {44100, 600.0 / 44100.0, 73.5, 254.0 / 73.5},  // the same buffers, longer
  };
  for (const RateCase& c : Cases) {
    SCOPED_TRACE(c.FramesPerSecond);
    const SampleRate rate{c.FramesPerSecond};
    EXPECT_DOUBLE_EQ(BufferSeconds(rate), c.BufferSeconds);
    EXPECT_DOUBLE_EQ(BuffersPerSecond(rate), c.FallPositionsPerSecond);
    EXPECT_DOUBLE_EQ(FallPositionsPerSecond(rate), c.FallPositionsPerSecond);
    EXPECT_DOUBLE_EQ(254.0 / FallPositionsPerSecond(rate), c.SecondsFromTopToRest);
  }
}

TEST(SampleRateTest, SecondsAndFramesConvertBothWays) {
  constexpr SampleRate Rate{48000};
  EXPECT_DOUBLE_EQ(Rate.FramesIn(0.0125), 600.0);
  EXPECT_DOUBLE_EQ(Rate.FramesIn(2.8), 134400.0);  // a fall time of seconds, in frames
  EXPECT_DOUBLE_EQ(Rate.SecondsOf(1.0), 1.0 / 48000.0);
  EXPECT_DOUBLE_EQ(Rate.SecondsOf(Rate.FramesIn(0.0005)), 0.0005);
}

}  // namespace
}  // namespace ppm
