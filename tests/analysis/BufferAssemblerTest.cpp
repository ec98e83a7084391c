// Float frames into the capture's 16-bit buffers: rounding, clipping, and the last buffer padded.
#include "app/analysis/BufferAssembler.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "core/StereoFrames.h"

namespace ppm {
namespace {

class BufferAssemblerTest : public testing::Test {
 protected:
  // Every buffer handed on, as its frames.
  std::vector<std::vector<StereoFrame>> Buffers;
  BufferAssembler Assembler{[this](BufferAssembler::Block block) {
    std::vector<StereoFrame> frames;
    for (int k = 0; k < FramesPerBuffer; ++k)
      frames.push_back(DecodeFrame(block.data() + k * BytesPerFrame));
    Buffers.push_back(frames);
  }};
};

TEST_F(BufferAssemblerTest, RoundsToSixteenBitsTiesToEvenAndClips) {
  constexpr float Lsb = 1.0f / 32768.0f;
  const std::array<float, 8> frames{
      0.5f * Lsb, 1.5f * Lsb, -2.5f * Lsb, 1.0f,
      -1.0f,      -1.5f,      0.25f,       std::numeric_limits<float>::quiet_NaN()};
  Assembler.Add(frames);
  Assembler.Finish();
  ASSERT_EQ(Buffers.size(), 1u);
  const std::vector<StereoFrame>& out = Buffers[0];
  EXPECT_EQ(out[0].A, 0);
  EXPECT_EQ(out[0].B, 2);
  EXPECT_EQ(out[1].A, -2);
  EXPECT_EQ(out[1].B, 32767);  // +1.0 is one step beyond the largest sample
  EXPECT_EQ(out[2].A, -32768);
  EXPECT_EQ(out[2].B, -32768);
  EXPECT_EQ(out[3].A, 8192);
  EXPECT_EQ(out[3].B, 0);  // no number, no level
  EXPECT_EQ(Assembler.ClippedSamples(), 2);
  EXPECT_EQ(Assembler.Frames(), 4);
}

TEST_F(BufferAssemblerTest, HandsOnWholeBuffersAndPadsTheLastWithSilence) {
  std::vector<float> frames(2 * (FramesPerBuffer + 10), 0.5f);
  Assembler.Add(frames);
  EXPECT_EQ(Buffers.size(), 1u);
  Assembler.Finish();
  ASSERT_EQ(Buffers.size(), 2u);
  EXPECT_EQ(Buffers[1][9].A, 16384);
  EXPECT_EQ(Buffers[1][10].A, 0);
  EXPECT_EQ(Buffers[1][FramesPerBuffer - 1].B, 0);
  // A whole buffer leaves nothing to pad.
  Assembler.Add(std::vector<float>(2 * FramesPerBuffer, 0.5f));
  EXPECT_EQ(Buffers.size(), 3u);
  Assembler.Finish();
  EXPECT_EQ(Buffers.size(), 3u);
  EXPECT_EQ(Assembler.Frames(), 2 * FramesPerBuffer + 10);
}

}  // namespace
}  // namespace ppm
