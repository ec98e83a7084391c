#include "core/OverIndicator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace ppm {

std::ostream& operator<<(std::ostream& os, LampAction action) {
  switch (action) {
    case LampAction::Lit: return os << "Lit";
    case LampAction::Dark: return os << "Dark";
    case LampAction::Unchanged: return os << "Unchanged";
  }
  return os;
}

namespace {

constexpr std::int32_t Over = 27521;
constexpr std::int32_t NotOver = 27520;

using enum LampAction;

class OverIndicatorTest : public testing::Test {
 protected:
  void Step(std::int32_t lastA, std::int32_t lastB, LampAction left, LampAction right,
            std::int32_t holdAfter) {
    const LampActions actions = UpdateOverIndicator(Hold, lastA, lastB);
    EXPECT_EQ(actions.Left, left) << "buffer " << Buffer;
    EXPECT_EQ(actions.Right, right) << "buffer " << Buffer;
    EXPECT_EQ(Hold.Value, holdAfter) << "buffer " << Buffer;
    ++Buffer;
  }

  HoldCount Hold;
  int Buffer = 0;
};

TEST_F(OverIndicatorTest, QuietBuffersFromZeroDarkenBothLamps) {
  for (int n = 0; n < 3; ++n) Step(NotOver, 0, Dark, Dark, 0);
}

TEST_F(OverIndicatorTest, LeftOverOnceGoesDarkFifteenBuffersLater) {
  Step(Over, 0, Lit, Unchanged, 29);
  for (int n = 1; n <= 14; ++n) Step(0, 0, Unchanged, Unchanged, 29 - 2 * n);
  Step(0, 0, Dark, Dark, 0);
  Step(0, 0, Dark, Dark, 0);
}

TEST_F(OverIndicatorTest, RightOverOnceGoesDarkOneBufferBeforeTheLeft) {
  Step(0, Over, Dark, Lit, 30);
  for (int n = 1; n <= 14; ++n) Step(0, 0, Unchanged, Unchanged, 30 - 2 * n);
  Step(0, 0, Unchanged, Dark, 0);
  Step(0, 0, Dark, Dark, 0);
}

TEST_F(OverIndicatorTest, BothOverOnceDarkenRightThenLeft) {
  Step(Over, Over, Lit, Lit, 30);
  for (int n = 1; n <= 14; ++n) Step(0, 0, Unchanged, Unchanged, 30 - 2 * n);
  Step(0, 0, Unchanged, Dark, 0);
  Step(0, 0, Dark, Dark, 0);
}

TEST_F(OverIndicatorTest, BothOverEveryBufferStayLit) {
  for (int n = 0; n < 40; ++n) Step(Over, 46478, Lit, Lit, 30);
}

// The held dial's lamp keeps whatever it showed while the other dial stays over-level.
TEST_F(OverIndicatorTest, OneDialOverEveryBufferLeavesTheOtherUnchanged) {
  Step(0, Over, Dark, Lit, 30);
  for (int n = 0; n < 20; ++n) Step(0, Over, Unchanged, Lit, 30);
  Step(Over, 0, Lit, Unchanged, 29);
  for (int n = 0; n < 20; ++n) Step(Over, 0, Lit, Unchanged, 29);
}

struct ThresholdCase {
  std::int32_t Magnitude;
  LampAction Action;
};

std::ostream& operator<<(std::ostream& os, const ThresholdCase& c) {
  return os << "magnitude " << c.Magnitude;
}

class OverThresholdTest : public testing::TestWithParam<ThresholdCase> {};

TEST_P(OverThresholdTest, LightsStrictlyAbove27520) {
  HoldCount hold;
  const LampActions left = UpdateOverIndicator(hold, GetParam().Magnitude, 0);
  EXPECT_EQ(left.Left, GetParam().Action);
  hold = {};
  const LampActions right = UpdateOverIndicator(hold, 0, GetParam().Magnitude);
  EXPECT_EQ(right.Right, GetParam().Action);
}

INSTANTIATE_TEST_SUITE_P(Magnitudes, OverThresholdTest,
                         testing::Values(ThresholdCase{27520, Dark}, ThresholdCase{27521, Lit},
                                         ThresholdCase{32768, Lit}, ThresholdCase{46478, Lit}));

}  // namespace
}  // namespace ppm
