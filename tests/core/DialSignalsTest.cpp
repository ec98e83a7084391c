// The M-S matrix as a detector that works frame by frame reads it: one frame as the device wrote
// it, decoded, and each dial's magnitude under each law, at the corners where truncation and the
// -3 dB law's order of division show.
#include "core/DialSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "tests/support/FrameEncoder.h"

namespace ppm {
namespace {

struct FrameCase {
  const char* Name;
  DialMode Mode;
  std::int16_t A;
  std::int16_t B;
  DialMagnitudes Expected;
};

constexpr FrameCase FrameCases[] = {
    {"AB, the most negative sample has a magnitude", DialMode::AB, -32768, 32767, {32768, 32767}},
    {"AB, silence", DialMode::AB, 0, 0, {0, 0}},
    {"-6 dB, both most negative", DialMode::MSMinus6, -32768, -32768, {32768, 0}},
    {"-6 dB, truncation toward zero", DialMode::MSMinus6, -3, 0, {1, 1}},
    {"-6 dB, opposite full scale", DialMode::MSMinus6, 32767, -32768, {0, 32767}},
    {"-3 dB, M divides first, S multiplies first", DialMode::MSMinus3, 1000, 0, {700, 709}},
    {"-3 dB, both most negative", DialMode::MSMinus3, -32768, -32768, {46400, 0}},
    {"-3 dB, opposite full scale", DialMode::MSMinus3, 32767, -32768, {0, 46478}},
    {"-3 dB, a sum of -140 gives no M", DialMode::MSMinus3, -140, 0, {0, 99}},
    {"-3 dB, a difference of -2 gives S 1", DialMode::MSMinus3, 0, 2, {0, 1}},
};

TEST(DialSignalsTest, AFrameAsWrittenGivesEachDialsMagnitudeUnderEachLaw) {
  for (const FrameCase& c : FrameCases) {
    SCOPED_TRACE(c.Name);
    std::array<std::byte, BytesPerFrame> bytes{};
    test::PutFrame(bytes, 0, c.A, c.B);
    const StereoFrame frame = DecodeFrame(bytes.data());
    EXPECT_EQ(frame.A, c.A);
    EXPECT_EQ(frame.B, c.B);
    EXPECT_EQ(DialMagnitudesOf(frame, c.Mode), c.Expected);
  }
}

// The signed signals a measure of the waveform reads: the same integer steps as the magnitudes,
// with the signs of the sum and the difference.
struct SignedCase {
  const char* Name;
  DialMode Mode;
  std::int16_t A;
  std::int16_t B;
  DialSignals Expected;
};

constexpr SignedCase SignedCases[] = {
    {"AB as recorded", DialMode::AB, -32768, 32767, {-32768, 32767}},
    {"-6 dB, truncation toward zero", DialMode::MSMinus6, -3, 0, {-1, -1}},
    {"-6 dB, anti-phase", DialMode::MSMinus6, -1000, 1000, {0, -1000}},
    {"-3 dB, M divides first, S multiplies first", DialMode::MSMinus3, -1000, 0, {-700, -709}},
    {"-3 dB, opposite full scale", DialMode::MSMinus3, 32767, -32768, {0, 46478}},
};

TEST(DialSignalsTest, SignedSignalsAreTheMagnitudesWithTheirSigns) {
  for (const SignedCase& c : SignedCases) {
    SCOPED_TRACE(c.Name);
    const StereoFrame frame{c.A, c.B};
    const DialSignals values =
        WithDialLaw(c.Mode, [frame](auto law) { return decltype(law)::SignedOf(frame); });
    EXPECT_EQ(values, c.Expected);
    const DialMagnitudes magnitudes = DialMagnitudesOf(frame, c.Mode);
    EXPECT_EQ(static_cast<std::int32_t>(SignalMagnitude(values.Left)), magnitudes.Left);
    EXPECT_EQ(static_cast<std::int32_t>(SignalMagnitude(values.Right)), magnitudes.Right);
  }
}

}  // namespace
}  // namespace ppm
