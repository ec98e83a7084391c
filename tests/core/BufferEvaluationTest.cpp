#include "core/BufferEvaluation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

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
  EXPECT_EQ(actual.LoudestA, expected.LoudestA);
  EXPECT_EQ(actual.LoudestB, expected.LoudestB);
}

class ConstantSignalTest : public testing::TestWithParam<ConstantCase> {};

// Every frame carries the same A and B, so the peaks show the quasi-peak's approach and the
// loudest magnitudes the law itself.
TEST_P(ConstantSignalTest, GivesPeaksAndLoudestMagnitudes) {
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

TEST(EvaluateBufferTest, SingleLoudFirstFrameRisesOnceAndIsTheLoudest) {
  Block block;
  block.SetFrame(0, 32767, 0);
  ExpectLevels(block.Evaluate(Mode::AB), {1638, 0, 32767, 0});
}

// The frame numbers are written out: the evaluation reads frames 0 to 596 and no further.
TEST(EvaluateBufferTest, FramesAfterTheLastEvaluatedOneAreNeverRead) {
  Block block;
  block.FillFrames(597, 599, -32768, 32767);
  ExpectLevels(block.Evaluate(Mode::AB), {0, 0, 0, 0});
  ExpectLevels(block.Evaluate(Mode::MSMinus3), {0, 0, 0, 0});
}

TEST(EvaluateBufferTest, LoudestMagnitudesOutlastAQuietFrame596) {
  Block block;
  block.FillFrames(0, 595, 30000, -30000);
  block.SetFrame(596, -5, 7);
  const BufferLevels levels = block.Evaluate(Mode::AB);
  EXPECT_EQ(levels.LoudestA, 30000);
  EXPECT_EQ(levels.LoudestB, 30000);
  EXPECT_EQ(levels.PeakA, 29981);  // a peak never falls within a buffer
  EXPECT_EQ(levels.PeakB, 29981);
}

// Where the loudest frame lies in the buffer, in each dial's signal; frame 596 is the last one
// read, 597 the first one left alone.
struct LoudestFrameCase {
  const char* Name;
  Mode Law;
  int Frame;  // the one loud frame; every other frame is A = 100, B = -100
  std::int16_t A;
  std::int16_t B;
  std::int32_t LoudestA;
  std::int32_t LoudestB;
};

std::ostream& operator<<(std::ostream& os, const LoudestFrameCase& c) { return os << c.Name; }

class LoudestFrameTest : public testing::TestWithParam<LoudestFrameCase> {};

TEST_P(LoudestFrameTest, IsFoundWhereverItLies) {
  const LoudestFrameCase& c = GetParam();
  Block block;
  block.FillAll(100, -100);
  block.SetFrame(c.Frame, c.A, c.B);
  const BufferLevels levels = block.Evaluate(c.Law);
  EXPECT_EQ(levels.LoudestA, c.LoudestA);
  EXPECT_EQ(levels.LoudestB, c.LoudestB);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, LoudestFrameTest,
    testing::Values(
        LoudestFrameCase{"Frame0", Mode::AB, 0, -31000, 20000, 31000, 20000},
        LoudestFrameCase{"Frame300", Mode::AB, 300, 5000, -32768, 5000, 32768},
        LoudestFrameCase{"Frame596", Mode::AB, 596, 32767, 101, 32767, 101},
        LoudestFrameCase{"Frame597", Mode::AB, 597, 32767, -32768, 100, 100},
        LoudestFrameCase{"Frame599", Mode::AB, 599, 32767, -32768, 100, 100},
        // M = |(A + B) div 2|, S = |(A - B) div 2|; the quiet frames give M = 0, S = 100.
        LoudestFrameCase{"Ms6Frame596", Mode::MSMinus6, 596, -32768, -32768, 32768, 100},
        LoudestFrameCase{"Ms6Frame597", Mode::MSMinus6, 597, -32768, -32768, 0, 100},
        // M = |(A + B) div 141| * 100, S = |(A - B) * 100 div 141|; quiet frames: M 0, S 141.
        LoudestFrameCase{"Ms3Frame0", Mode::MSMinus3, 0, 32767, -32768, 0, 46478},
        LoudestFrameCase{"Ms3Frame596", Mode::MSMinus3, 596, -32768, -32768, 46400, 141}),
    [](const auto& info) { return std::string(info.param.Name); });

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
  EXPECT_EQ(levels.LoudestA, 32767);
  EXPECT_EQ(levels.LoudestB, 4660);
}

}  // namespace
}  // namespace ppm
