// The dial matrix as a stage: a block's A and B become both dials' signals under each law, frame
// by frame, with their signs, at the corners where truncation toward zero and the -3 dB law's
// order of division show; the magnitudes the detectors rectify are those of the laws.
#include "core/DialMatrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/FrameEncoder.h"

namespace ppm {
namespace {

struct MatrixCase {
  const char* Name;
  DialMode Mode;
  std::int16_t A;
  std::int16_t B;
  std::int32_t Left;   // A or M, signed
  std::int32_t Right;  // B or S, signed
};

// M = (A + B) div 2, S = (A - B) div 2 under the -6 dB law; M = ((A + B) div 141) x 100 and
// S = ((A - B) x 100) div 141 under the -3 dB law; div truncates toward zero.
constexpr MatrixCase Cases[] = {
    {"AB, the extremes as they are", DialMode::AB, -32768, 32767, -32768, 32767},
    {"-6 dB, truncation toward zero on both signs", DialMode::MSMinus6, -3, 0, -1, -1},
    {"-6 dB, both most negative", DialMode::MSMinus6, -32768, -32768, -32768, 0},
    {"-6 dB, opposite full scale", DialMode::MSMinus6, 32767, -32768, 0, 32767},
    {"-3 dB, M divides first, S multiplies first", DialMode::MSMinus3, 1000, 0, 700, 709},
    {"-3 dB, negative: the same steps with the sign", DialMode::MSMinus3, -1000, 0, -700, -709},
    {"-3 dB, a sum of -140 gives no M", DialMode::MSMinus3, -140, 0, 0, -99},
    {"-3 dB, both most negative", DialMode::MSMinus3, -32768, -32768, -46400, 0},
    {"-3 dB, opposite full scale", DialMode::MSMinus3, -32768, 32767, 0, -46478},
};

TEST(DialMatrixTest, EachLawGivesBothDialsSignalsWithTheirSigns) {
  for (const MatrixCase& c : Cases) {
    SCOPED_TRACE(c.Name);
    // The case's frame among frames of another value, so that each frame is its own.
    std::array<std::byte, BufferBytes> bytes{};
    for (std::size_t k = 0; k < static_cast<std::size_t>(FramesPerBuffer); ++k) {
      test::PutFrame(bytes, k, 7, -5);
    }
    test::PutFrame(bytes, 300, c.A, c.B);
    const FrameBlock block = CaptureBlock(bytes);
    const DialBlock dials = MatrixDials(block, c.Mode);
    EXPECT_EQ(dials.Mode(), c.Mode);
    ASSERT_EQ(dials.Frames(), FramesPerBuffer);
    ASSERT_EQ(dials.Left().size(), static_cast<std::size_t>(FramesPerBuffer));
    ASSERT_EQ(dials.Right().size(), static_cast<std::size_t>(FramesPerBuffer));
    EXPECT_EQ(dials.Left()[300], c.Left);
    EXPECT_EQ(dials.Right()[300], c.Right);
    const DialMagnitudes neighbour = DialMagnitudesOf(StereoFrame{7, -5}, c.Mode);
    EXPECT_EQ(MagnitudeOf(dials.Left()[299]), neighbour.Left);
    EXPECT_EQ(MagnitudeOf(dials.Right()[301]), neighbour.Right);
    // What a detector rectifies is the law's magnitude.
    const DialMagnitudes magnitudes = DialMagnitudesOf(StereoFrame{c.A, c.B}, c.Mode);
    EXPECT_EQ(MagnitudeOf(dials.Left()[300]), magnitudes.Left);
    EXPECT_EQ(MagnitudeOf(dials.Right()[300]), magnitudes.Right);
  }
}

TEST(DialMatrixTest, AMatrixedAgainUnderAnotherLawShowsThatLaw) {
  const FrameBlock block = CaptureBlock(test::ConstantBlock(1000, 0));
  DialBlock dials;
  MatrixDials(block, DialMode::MSMinus3, dials);
  MatrixDials(block, DialMode::AB, dials);
  EXPECT_EQ(dials.Left()[0], 1000);
  EXPECT_EQ(dials.Right()[0], 0);
  MatrixDials(block, DialMode::MSMinus6, dials);
  EXPECT_EQ(dials.Left()[599], 500);
  EXPECT_EQ(dials.Right()[599], 500);
}

// Frames of (a, b) pairs as a capture buffer's block, up to a buffer's worth.
FrameBlock BlockOf(const std::vector<StereoFrame>& frames) {
  std::array<std::byte, BufferBytes> bytes{};
  for (std::size_t k = 0; k < frames.size(); ++k) {
    test::PutFrame(bytes, k, static_cast<std::int16_t>(frames[k].A),
                   static_cast<std::int16_t>(frames[k].B));
  }
  return CaptureBlock(bytes);
}

// The block matrix computes the -3 dB law its own way, a block at a time: frame for frame it
// gives what the law of one frame gives. M depends on A + B alone and S on A - B alone, so A
// swept over every 16-bit value against B at either extreme gives every sum and every
// difference there is; B at other values and random pairs show nothing else matters.
TEST(DialMatrixTest, TheMinus3LawOfABlockIsTheLawOfEachFrame) {
  const auto expectLaw = [](const std::vector<StereoFrame>& frames) {
    const FrameBlock block = BlockOf(frames);
    const DialBlock dials = MatrixDials(block, DialMode::MSMinus3);
    for (std::size_t k = 0; k < frames.size(); ++k) {
      const DialSignals law = MidSideMinus3::SignedOf(frames[k]);
      ASSERT_EQ(dials.Left()[k], law.Left) << "M of A " << frames[k].A << ", B " << frames[k].B;
      ASSERT_EQ(dials.Right()[k], law.Right) << "S of A " << frames[k].A << ", B " << frames[k].B;
    }
  };
  std::vector<StereoFrame> frames;
  const auto add = [&](std::int32_t a, std::int32_t b) {
    if (testing::Test::HasFatalFailure()) return;  // the first frame that differs is enough
    frames.push_back(StereoFrame{a, b});
    if (frames.size() == static_cast<std::size_t>(FramesPerBuffer)) {
      expectLaw(frames);
      frames.clear();
    }
  };
  for (const std::int32_t b : {-32768, 32767, 0, 1, -1, 141, -7050, 23456}) {
    for (std::int32_t a = -32768; a <= 32767; ++a) add(a, b);
  }
  std::mt19937 random(141);
  std::uniform_int_distribution<std::int32_t> sample(-32768, 32767);
  for (int n = 0; n < 200000; ++n) add(sample(random), sample(random));
  if (!frames.empty()) expectLaw(frames);
}

}  // namespace
}  // namespace ppm
