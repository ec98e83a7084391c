#include "core/Needles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace ppm {
namespace {

// Peaks that land on chosen positions with divisor 1 (index = peak).
constexpr std::int32_t PeakAtPosition0 = 0;
constexpr std::int32_t PeakAtPosition130 = 653;
constexpr std::int32_t PeakAtPosition199 = 1543;
constexpr std::int32_t PeakAtPosition234 = 2519;
constexpr std::int32_t PeakAtPosition255 = 3277;

class NeedlesTest : public testing::Test {
 protected:
  void SetUp() override { BuildScaleTable(Table); }

  ScaleTable Table;
  NeedleState Needles;
};

struct StepCase {
  std::int32_t Needle;
  std::int32_t Peak;
  std::int32_t Expected;
};

std::ostream& operator<<(std::ostream& os, const StepCase& c) {
  return os << "needle " << c.Needle << " peak " << c.Peak;
}

class NeedleStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(NeedleStepTest, FallsByOneOrRisesAtOnce) {
  const StepCase& c = GetParam();
  ScaleTable table;
  BuildScaleTable(table);
  ASSERT_EQ(table.Entries[1543], 199);
  // The right needle gets a fixed, different input to show the two do not interact.
  NeedleState needles{c.Needle, 50};
  UpdateNeedles(needles, table, c.Peak, PeakAtPosition130, 1);
  EXPECT_EQ(needles.NeedleA, c.Expected);
  EXPECT_EQ(needles.NeedleB, 130);
  needles = {50, c.Needle};
  UpdateNeedles(needles, table, PeakAtPosition130, c.Peak, 1);
  EXPECT_EQ(needles.NeedleB, c.Expected);
  EXPECT_EQ(needles.NeedleA, 130);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, NeedleStepTest,
    testing::Values(StepCase{200, PeakAtPosition0, 199}, StepCase{200, PeakAtPosition199, 199},
                    StepCase{199, PeakAtPosition199, 199}, StepCase{130, PeakAtPosition130, 130},
                    StepCase{1, PeakAtPosition234, 234}, StepCase{1, PeakAtPosition0, 1},
                    StepCase{0, PeakAtPosition0, 1}, StepCase{255, PeakAtPosition255, 255},
                    // Out-of-range needles come back within 1 to 255.
                    StepCase{-7, PeakAtPosition0, 1}, StepCase{300, PeakAtPosition0, 255},
                    StepCase{256, PeakAtPosition255, 255}));

TEST_F(NeedlesTest, FirstSilentBufferBringsTheNeedlesToRest) {
  ASSERT_EQ(Needles.NeedleA, 0);
  UpdateNeedles(Needles, Table, 0, 0, 50);
  EXPECT_EQ(Needles.NeedleA, 1);
  EXPECT_EQ(Needles.NeedleB, 1);
}

TEST_F(NeedlesTest, FullScaleNeedleFallsToRestIn254Buffers) {
  Needles = {1, 1};
  UpdateNeedles(Needles, Table, 32748, 32748, 5);
  ASSERT_EQ(Needles.NeedleA, 255);
  int buffers = 0;
  while (Needles.NeedleA > 1 && buffers < 1000) {
    UpdateNeedles(Needles, Table, 0, 0, 5);
    ++buffers;
  }
  EXPECT_EQ(buffers, 254);
  UpdateNeedles(Needles, Table, 0, 0, 5);
  EXPECT_EQ(Needles.NeedleA, 1);
  EXPECT_EQ(Needles.NeedleB, 1);
}

TEST_F(NeedlesTest, DivisorScalesPeakOntoTheScale) {
  UpdateNeedles(Needles, Table, 32748, 32748, 13);
  EXPECT_EQ(Needles.NeedleA, 234);
  Needles = {1, 1};
  UpdateNeedles(Needles, Table, 32748, 32748, 50);
  EXPECT_EQ(Needles.NeedleA, 130);
}

TEST(UnbuiltScaleTableTest, FullScaleLeavesTheNeedlesAtRest) {
  const ScaleTable table;
  NeedleState needles;
  UpdateNeedles(needles, table, 32748, 46459, 1);
  EXPECT_EQ(needles.NeedleA, 1);
  EXPECT_EQ(needles.NeedleB, 1);
}

}  // namespace
}  // namespace ppm
