#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "meter/levels/GatedBlocks.h"

namespace ppm {
namespace {

// The two gatings worked out here straight from their definitions, on a list of block
// loudnesses: ITU-R BS.1770-4 section 2.8 (absolute gate -70 LUFS, relative gate 10 LU below
// the power mean of the blocks over it) and EBU Tech 3342 section 3 (absolute gate -70 LUFS,
// relative gate 20 LU below, the range from the 10th to the 95th percentile).
double Power(double lufs) { return std::pow(10.0, (lufs + 0.691) / 10.0); }
double Lufs(double power) { return 10.0 * std::log10(power) - 0.691; }

std::vector<double> OverGates(const std::vector<double>& blocks, double relativeLu) {
  std::vector<double> over;
  double sum = 0.0;
  for (const double lufs : blocks) {
    if (lufs < -70.0) continue;
    over.push_back(lufs);
    sum += Power(lufs);
  }
  const double gate = Lufs(sum / static_cast<double>(over.size())) - relativeLu;
  std::erase_if(over, [gate](double lufs) { return lufs < gate; });
  return over;
}

double IntegratedOf(const std::vector<double>& blocks) {
  double sum = 0.0;
  const std::vector<double> over = OverGates(blocks, 10.0);
  for (const double lufs : over) sum += Power(lufs);
  return Lufs(sum / static_cast<double>(over.size()));
}

double RangeOf(const std::vector<double>& blocks) {
  std::vector<double> over = OverGates(blocks, 20.0);
  std::sort(over.begin(), over.end());
  const auto at = [&over](double percentile) {
    return over[static_cast<std::size_t>(
        std::lround(static_cast<double>(over.size() - 1) * percentile))];
  };
  return at(0.95) - at(0.10);
}

struct Programme {
  const char* Name;
  std::vector<double> Blocks;  // in LUFS
};

// Blocks of a varied programme: speech-like levels, and a fifth spread from under the absolute
// gate to -5 LUFS; and a tone after silence.
std::vector<Programme> Programmes() {
  std::mt19937 random(1770);
  std::normal_distribution<double> speech(-24.0, 6.0);
  std::uniform_real_distribution<double> anywhere(-85.0, -5.0);
  Programme varied{"Varied", {}};
  for (int k = 0; k < 20000; ++k) {
    varied.Blocks.push_back(k % 5 == 0 ? anywhere(random) : speech(random));
  }
  Programme quietStart{"SilenceThenTone", {}};
  for (int k = 0; k < 300; ++k) quietStart.Blocks.push_back(-90.0);
  for (int k = 0; k < 300; ++k) quietStart.Blocks.push_back(-20.0);
  for (int k = 0; k < 300; ++k) quietStart.Blocks.push_back(-35.0);
  return {varied, quietStart};
}

class GatedBlocksTest : public testing::TestWithParam<Programme> {};

TEST_P(GatedBlocksTest, BothHistoriesReadWhatTheDefinitionsGive) {
  const std::vector<double>& blocks = GetParam().Blocks;
  const double integrated = IntegratedOf(blocks);
  const double range = RangeOf(blocks);
  for (const LoudnessHistory history : {LoudnessHistory::Exact, LoudnessHistory::Histogram}) {
    SCOPED_TRACE(history == LoudnessHistory::Exact ? "exact" : "histogram");
    GatedBlocks gated(history);
    for (const double lufs : blocks) {
      gated.AddGatingBlock(GatedBlocks::EnergyOf(lufs));
      gated.AddRangeBlock(GatedBlocks::EnergyOf(lufs));
    }
    const std::optional<double> i = gated.IntegratedLufs();
    const std::optional<double> lra = gated.RangeLu();
    ASSERT_TRUE(i && lra);
    // Exact to rounding; the histogram counts the bin the relative gate falls in whole, and reads
    // a percentile as its bin's middle.
    const bool exact = history == LoudnessHistory::Exact;
    EXPECT_NEAR(*i, integrated, exact ? 1e-9 : 0.05);
    EXPECT_NEAR(*lra, range, exact ? 1e-9 : 0.1);
  }
}

INSTANTIATE_TEST_SUITE_P(Programmes, GatedBlocksTest, testing::ValuesIn(Programmes()),
                         [](const testing::TestParamInfo<Programme>& info) {
                           return std::string(info.param.Name);
                         });

TEST(GatedBlocksClearTest, NothingUnderTheGateDefinesAFigureAndAClearForgetsEverything) {
  for (const LoudnessHistory history : {LoudnessHistory::Exact, LoudnessHistory::Histogram}) {
    GatedBlocks gated(history);
    for (const double energy : {0.0, GatedBlocks::EnergyOf(-70.5)}) {
      gated.AddGatingBlock(energy);
      gated.AddRangeBlock(energy);
    }
    EXPECT_FALSE(gated.IntegratedLufs());
    EXPECT_FALSE(gated.RangeLu());
    gated.AddGatingBlock(GatedBlocks::EnergyOf(-12.0));
    gated.AddRangeBlock(GatedBlocks::EnergyOf(-12.0));
    EXPECT_NEAR(gated.IntegratedLufs().value_or(0.0), -12.0, 1e-9);
    EXPECT_EQ(gated.RangeLu().value_or(-1.0), 0.0);
    gated.Clear();
    EXPECT_FALSE(gated.IntegratedLufs());
    EXPECT_FALSE(gated.RangeLu());
    gated.AddGatingBlock(GatedBlocks::EnergyOf(-30.0));
    EXPECT_NEAR(gated.IntegratedLufs().value_or(0.0), -30.0, 1e-9) << "nothing from before";
  }
}

}  // namespace
}  // namespace ppm
