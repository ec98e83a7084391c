#include "core/BufferEvaluation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "tests/support/FrameEncoder.h"

namespace ppm {
namespace {

// One capture block, filled frame by frame as the device would write it.
class Block {
 public:
  void SetFrame(int frame, std::int16_t a, std::int16_t b) {
    test::PutFrame(Bytes, static_cast<std::size_t>(frame), a, b);
  }
  void FillFrames(int first, int last, std::int16_t a, std::int16_t b) {
    for (int k = first; k <= last; ++k) SetFrame(k, a, b);
  }
  void FillAll(std::int16_t a, std::int16_t b) { FillFrames(0, FramesPerBuffer - 1, a, b); }
  BufferLevels Evaluate(DialMode mode) const {
    return EvaluateBuffer(std::span<const std::byte, BufferBytes>(Bytes), mode);
  }

  std::array<std::byte, BufferBytes> Bytes{};
};

using Mode = DialMode;

struct ConstantCase {
  const char* Name;
  Mode Law;
  std::int16_t A;
  std::int16_t B;
  BufferLevels Expected;
};

std::ostream& operator<<(std::ostream& os, const ConstantCase& c) { return os << c.Name; }

void ExpectLevels(const BufferLevels& actual, const BufferLevels& expected) {
  EXPECT_EQ(actual.PeakA, expected.PeakA);
  EXPECT_EQ(actual.PeakB, expected.PeakB);
  EXPECT_EQ(actual.LastA, expected.LastA);
  EXPECT_EQ(actual.LastB, expected.LastB);
}

class ConstantSignalTest : public testing::TestWithParam<ConstantCase> {};

// Every frame carries the same A and B, so the peaks show the quasi-peak's approach and the
// last magnitudes the law itself.
TEST_P(ConstantSignalTest, GivesPeaksAndLastMagnitudes) {
  const ConstantCase& c = GetParam();
  Block block;
  block.FillAll(c.A, c.B);
  ExpectLevels(block.Evaluate(c.Law), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Laws, ConstantSignalTest,
    testing::Values(
        ConstantCase{"Silence", Mode::AB, 0, 0, {0, 0, 0, 0}},
        ConstantCase{"SilenceMs6", Mode::MSMinus6, 0, 0, {0, 0, 0, 0}},
        ConstantCase{"SilenceMs3", Mode::MSMinus3, 0, 0, {0, 0, 0, 0}},
        ConstantCase{"PositiveFullScale", Mode::AB, 32767, 32767, {32748, 32748, 32767, 32767}},
        ConstantCase{"NegativeFullScale", Mode::AB, -32768, -32768, {32749, 32749, 32768, 32768}},
        ConstantCase{"ChannelsApart", Mode::AB, 1000, -32768, {981, 32749, 1000, 32768}},
        ConstantCase{"Magnitude19", Mode::AB, 19, -19, {0, 0, 19, 19}},
        ConstantCase{"Magnitude20", Mode::AB, 20, -20, {1, 1, 20, 20}},
        ConstantCase{"Ms6NegativeFullScale", Mode::MSMinus6, -32768, -32768,
                     {32749, 0, 32768, 0}},
        ConstantCase{"Ms6Truncates", Mode::MSMinus6, -3, 0, {0, 0, 1, 1}},
        ConstantCase{"Ms6OppositeFullScale", Mode::MSMinus6, 32767, -32768,
                     {0, 32748, 0, 32767}},
        ConstantCase{"Ms3NegativeFullScale", Mode::MSMinus3, -32768, -32768,
                     {46381, 0, 46400, 0}},
        ConstantCase{"Ms3OppositeFullScale", Mode::MSMinus3, 32767, -32768,
                     {0, 46459, 0, 46478}},
        // M divides before it multiplies, S after.
        ConstantCase{"Ms3OrderOfOperations", Mode::MSMinus3, 1000, 0, {681, 690, 700, 709}},
        ConstantCase{"Ms3NegativeSumTruncates", Mode::MSMinus3, -500, -500, {681, 0, 700, 0}},
        ConstantCase{"Ms3NegativeDifferenceTruncates", Mode::MSMinus3, 0, 1000,
                     {681, 690, 700, 709}},
        ConstantCase{"Ms3SumBelow141", Mode::MSMinus3, -70, -70, {0, 0, 0, 0}},
        ConstantCase{"Ms3DifferenceOfTwo", Mode::MSMinus3, -1, 1, {0, 0, 0, 1}}));

// The window's M-S switch and the stored law meet in one place.
TEST(DialModeOfTest, MapsTheSwitchAndTheLaw) {
  EXPECT_EQ(DialModeOf(false, true), DialMode::AB);
  EXPECT_EQ(DialModeOf(false, false), DialMode::AB);
  EXPECT_EQ(DialModeOf(true, true), DialMode::MSMinus6);
  EXPECT_EQ(DialModeOf(true, false), DialMode::MSMinus3);
}

TEST(EvaluateBufferTest, SingleLoudFirstFrameRisesOnceAndIsNotTheLastMagnitude) {
  Block block;
  block.SetFrame(0, 32767, 0);
  ExpectLevels(block.Evaluate(Mode::AB), {1638, 0, 0, 0});
}

TEST(EvaluateBufferTest, FramesAfterTheLastEvaluatedOneAreNeverRead) {
  Block block;
  block.FillFrames(EvaluatedFrames, FramesPerBuffer - 1, -32768, 32767);
  ExpectLevels(block.Evaluate(Mode::AB), {0, 0, 0, 0});
  ExpectLevels(block.Evaluate(Mode::MSMinus3), {0, 0, 0, 0});
}

TEST(EvaluateBufferTest, LastMagnitudesComeFromFrame596Alone) {
  Block block;
  block.FillFrames(0, 595, 30000, -30000);
  block.SetFrame(EvaluatedFrames - 1, -5, 7);
  const BufferLevels levels = block.Evaluate(Mode::AB);
  EXPECT_EQ(levels.LastA, 5);
  EXPECT_EQ(levels.LastB, 7);
  EXPECT_EQ(levels.PeakA, 29981);  // a peak never falls within a buffer
  EXPECT_EQ(levels.PeakB, 29981);
}

// Each rise covers a twentieth of the distance, so the peak's path over a few frames pins the
// order of frames and the truncating division: 20000 -> 1000, 1950, 2852, 3709.
TEST(EvaluateBufferTest, PeakClimbsByTwentiethsFrameByFrame) {
  const int frameCounts[] = {1, 2, 3, 4};
  const std::int32_t peaks[] = {1000, 1950, 2852, 3709};
  for (int n = 0; n < 4; ++n) {
    Block block;
    block.FillFrames(0, frameCounts[n] - 1, 20000, -20000);
    const BufferLevels levels = block.Evaluate(Mode::AB);
    EXPECT_EQ(levels.PeakA, peaks[n]) << frameCounts[n] << " frames";
    EXPECT_EQ(levels.PeakB, peaks[n]) << frameCounts[n] << " frames";
  }
}

// Little-endian: the low byte first; a high byte of 0x80 is a negative sample.
TEST(EvaluateBufferTest, DecodesLittleEndianTwosComplement) {
  Block block;
  for (int k = 0; k < FramesPerBuffer; ++k) {
    block.Bytes[static_cast<std::size_t>(k * 4)] = std::byte{0x01};
    block.Bytes[static_cast<std::size_t>(k * 4 + 1)] = std::byte{0x80};  // A = -32767
    block.Bytes[static_cast<std::size_t>(k * 4 + 2)] = std::byte{0x34};
    block.Bytes[static_cast<std::size_t>(k * 4 + 3)] = std::byte{0x12};  // B = 0x1234 = 4660
  }
  const BufferLevels levels = block.Evaluate(Mode::AB);
  EXPECT_EQ(levels.LastA, 32767);
  EXPECT_EQ(levels.LastB, 4660);
}

}  // namespace
}  // namespace ppm
