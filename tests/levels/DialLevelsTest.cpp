// The dials' levels per buffer: the sample peaks over every frame, and the true peak measured as
// ITU-R BS.1770-4 Annex 2 describes (4x oversampling at 48 kHz), from the dial signals of the law
// in use, for the analysis and for lamps that look at it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <ostream>
#include <string>
#include <utility>

#include "core/Ballistics.h"
#include "core/Calibration.h"
#include "core/DialSignals.h"
#include "core/FrameBlock.h"
#include "core/OverIndicator.h"
#include "core/ScaleTable.h"
#include "meter/levels/DialLevels.h"
#include "meter/levels/TruePeak.h"
#include "tests/support/FrameEncoder.h"

namespace ppm {
namespace {

constexpr SampleRate Rate48k{48000};
constexpr CalibrationDivisor Divisor12 = 13;  // -12 dBFS reads mark 4

double Decibels(double fullScaleRatio) { return 20.0 * std::log10(fullScaleRatio); }
double Amplitude(double decibels) { return std::pow(10.0, decibels / 20.0); }

// A sample of a signal at frame n, 1.0 being digital full scale.
using Signal = std::function<double(long n)>;

std::int16_t Quantised(double x) {
  return static_cast<std::int16_t>(std::clamp(std::lround(x * 32768.0), -32768L, 32767L));
}

// Buffer number `index` of a recording whose channel A is a and B is b.
std::array<std::byte, BufferBytes> Block(const Signal& a, const Signal& b, long index) {
  std::array<std::byte, BufferBytes> block{};
  for (long k = 0; k < FramesPerBuffer; ++k) {
    const long n = index * FramesPerBuffer + k;
    test::PutFrame(block, static_cast<std::size_t>(k), Quantised(a(n)), Quantised(b(n)));
  }
  return block;
}

// A sine of frequency hz and crest level dB at 48 kHz; phaseDegrees puts the first sample off the
// crest of the cosine.
Signal Sine(double hz, double crestDecibels, double phaseDegrees) {
  const double amplitude = Amplitude(crestDecibels);
  return [=](long n) {
    return amplitude * std::cos(2.0 * std::numbers::pi * hz * static_cast<double>(n) / 48000.0 +
                                phaseDegrees * std::numbers::pi / 180.0);
  };
}

Signal Scaled(const Signal& s, double gain) {
  return [=](long n) { return gain * s(n); };
}

const Signal Silence = [](long) { return 0.0; };

// The highest true and sample peaks of each dial over `buffers` buffers, the first four (50 ms)
// left out: a tone that starts at full level from silence rings in the oversampled signal as it
// starts, a true peak of its own. The steady tone's crest is what these tests read.
struct Peaks {
  double TrueA = 0.0, TrueB = 0.0, SampleA = 0.0, SampleB = 0.0;
};

class DialLevelsTest : public testing::Test {
 protected:
  DialLevelsTest() { BuildScaleTable(Table); }

  Peaks Run(DialLevels& levels, const Signal& a, const Signal& b, DialMode mode, long buffers) {
    Peaks peaks;
    for (long i = 0; i < buffers; ++i) {
      const DialLevelsReading reading = levels.Process(Block(a, b, i), mode, Divisor12);
      if (i < 4) continue;
      EXPECT_TRUE(reading.TruePeakMeasured);
      peaks.TrueA = std::max(peaks.TrueA, reading.TruePeakA);
      peaks.TrueB = std::max(peaks.TrueB, reading.TruePeakB);
      peaks.SampleA = std::max(peaks.SampleA, reading.SamplePeakA);
      peaks.SampleB = std::max(peaks.SampleB, reading.SamplePeakB);
    }
    return peaks;
  }

  ScaleTable Table;
};

// The tolerance a true-peak meter is allowed at these signals: +0.2 dB, -0.4 dB.
void ExpectTruePeak(double measured, double expectedDecibels) {
  EXPECT_LE(Decibels(measured), expectedDecibels + 0.2);
  EXPECT_GE(Decibels(measured), expectedDecibels - 0.4);
}

TEST_F(DialLevelsTest, QuarterRateSineOffItsCrestReadsItsCrest) {
  // 12 kHz at 48 kHz, sampled 45 degrees off the crest: every sample is 3 dB below it.
  DialLevels levels(Rate48k, Table, Ballistics::Classic);
  levels.MeasureTruePeak(true);
  const Signal tone = Sine(12000.0, -6.0, 45.0);
  const Peaks peaks = Run(levels, tone, tone, DialMode::AB, 8);
  EXPECT_NEAR(Decibels(peaks.SampleA), -9.0, 0.05);
  EXPECT_NEAR(Decibels(peaks.SampleB), -9.0, 0.05);
  ExpectTruePeak(peaks.TrueA, -6.0);
  ExpectTruePeak(peaks.TrueB, -6.0);
}

TEST_F(DialLevelsTest, SineNearFullScaleReadsItsLevel) {
  DialLevels levels(Rate48k, Table, Ballistics::Classic);
  levels.MeasureTruePeak(true);
  const Signal tone = Sine(997.0, -0.5, 0.0);
  // Two seconds: 997 Hz does not repeat within a buffer, so its samples come near every phase.
  const Peaks peaks = Run(levels, tone, Scaled(tone, -1.0), DialMode::AB, 160);
  ExpectTruePeak(peaks.TrueA, -0.5);
  ExpectTruePeak(peaks.TrueB, -0.5);
}

TEST_F(DialLevelsTest, SamplePeaksLookAtEveryFrameAndTruePeakOnlyWhenAskedFor) {
  DialLevels levels(Rate48k, Table, Ballistics::Classic);
  std::array<std::byte, BufferBytes> block{};
  // Frame 599, which the classic evaluation never reads.
  test::PutFrame(block, FramesPerBuffer - 1, -32768, 16384);
  const DialLevelsReading reading = levels.Process(block, DialMode::AB, Divisor12);
  EXPECT_EQ(reading.SamplePeakA, 1.0);
  EXPECT_EQ(reading.SamplePeakB, 0.5);
  EXPECT_FALSE(reading.TruePeakMeasured);
  EXPECT_EQ(reading.TruePeakA, 0.0);
  EXPECT_EQ(reading.TruePeakB, 0.0);
}

TEST_F(DialLevelsTest, ARestartedMeasurementForgetsTheBuffersBeforeItsPause) {
  DialLevels levels(Rate48k, Table, Ballistics::Classic);
  levels.MeasureTruePeak(true);
  const Signal tone = Sine(12000.0, -1.0, 45.0);
  levels.Process(Block(tone, tone, 0), DialMode::AB, Divisor12);
  levels.MeasureTruePeak(false);
  levels.Process(Block(Silence, Silence, 1), DialMode::AB, Divisor12);
  levels.MeasureTruePeak(true);
  const DialLevelsReading reading =
      levels.Process(Block(Silence, Silence, 2), DialMode::AB, Divisor12);
  EXPECT_TRUE(reading.TruePeakMeasured);
  EXPECT_EQ(reading.TruePeakA, 0.0);
  EXPECT_EQ(reading.TruePeakB, 0.0);
}

// Under the M-S laws the true peak is that of the law's signed M and S: a rectified signal has
// other peaks between its samples, and anti-phase channels cancel only with their signs.
struct LawCase {
  const char* Name;
  DialMode Mode;
  double GainB;         // B is A times this
  double LeftDecibels;  // the left dial's true peak; NaN for silence
  double RightDecibels;
};

std::ostream& operator<<(std::ostream& os, const LawCase& c) { return os << c.Name; }

class DialLawTruePeak : public DialLevelsTest, public testing::WithParamInterface<LawCase> {};

// The -3 dB law's 100/141 of the sum.
const double Minus3Gain = Decibels(2.0 * 100.0 / 141.0);
constexpr double Silent = std::numeric_limits<double>::quiet_NaN();

TEST_P(DialLawTruePeak, ReadsTheLawsSignedSignals) {
  const LawCase& c = GetParam();
  DialLevels levels(Rate48k, Table, Ballistics::Classic);
  levels.MeasureTruePeak(true);
  const Signal a = Sine(12000.0, -6.0, 45.0);
  const Peaks peaks = Run(levels, a, Scaled(a, c.GainB), c.Mode, 8);
  for (const auto& [measured, expected] :
       {std::pair{peaks.TrueA, c.LeftDecibels}, std::pair{peaks.TrueB, c.RightDecibels}}) {
    if (std::isnan(expected)) {
      EXPECT_LT(measured, Amplitude(-80.0));
    } else {
      ExpectTruePeak(measured, expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Laws, DialLawTruePeak,
    testing::Values(LawCase{"AntiPhaseAB", DialMode::AB, -1.0, -6.0, -6.0},
                    LawCase{"InPhaseMinus6", DialMode::MSMinus6, 1.0, -6.0, Silent},
                    LawCase{"AntiPhaseMinus6", DialMode::MSMinus6, -1.0, Silent, -6.0},
                    LawCase{"InPhaseMinus3", DialMode::MSMinus3, 1.0, -6.0 + Minus3Gain, Silent},
                    LawCase{"AntiPhaseMinus3", DialMode::MSMinus3, -1.0, Silent,
                            -6.0 + Minus3Gain}),
    [](const testing::TestParamInfo<LawCase>& info) { return std::string(info.param.Name); });

// An over between the samples: a 12 kHz tone whose crest is at -0.5 dBTP has its samples at
// -3.5 dBFS, well below the lamps' -1.5 dB.
class InterSampleOver : public DialLevelsTest {
 protected:
  // Whether either lamp lit within half a second of the tone.
  bool LampLit(OverLamps source) {
    DialLevels levels(Rate48k, Table, Ballistics::Classic);
    levels.SetOverLamps(source);
    const Signal tone = Sine(12000.0, -0.5, 45.0);
    HoldCount hold;
    bool lit = false;
    for (long i = 0; i < 40; ++i) {
      const DialLevelsReading reading =
          levels.Process(Block(tone, tone, i), DialMode::AB, Divisor12);
      EXPECT_EQ(reading.TruePeakMeasured, source == OverLamps::TruePeak);
      const LampActions actions =
          UpdateOverIndicator(hold, reading.Dials.LampLevelA, reading.Dials.LampLevelB);
      lit = lit || actions.Left == LampAction::Lit || actions.Right == LampAction::Lit;
    }
    return lit;
  }
};

TEST_F(InterSampleOver, LightsTheTruePeakLampsOnly) {
  EXPECT_FALSE(LampLit(OverLamps::SamplePeak));
  EXPECT_TRUE(LampLit(OverLamps::TruePeak));
}

TEST_F(InterSampleOver, TruePeakLampsTakeTheTruePeakInMagnitudeUnits) {
  DialLevels levels(Rate48k, Table, Ballistics::Classic);
  levels.SetOverLamps(OverLamps::TruePeak);
  const Signal tone = Sine(12000.0, -0.5, 45.0);
  levels.Process(Block(tone, tone, 0), DialMode::AB, Divisor12);
  const DialLevelsReading reading = levels.Process(Block(tone, tone, 1), DialMode::AB, Divisor12);
  EXPECT_EQ(reading.Dials.LampLevelA, std::lround(reading.TruePeakA * 32768.0));
  EXPECT_EQ(reading.Dials.LampLevelB, std::lround(reading.TruePeakB * 32768.0));
  EXPECT_GT(reading.Dials.LampLevelA, 27520);
}

// Silence costs little: what cannot change a reading is skipped there. Through silence and
// back, under each law, every buffer's true and sample peaks and lamp levels are those of the
// full computation: every point between the dials' signals interpolated, the signals made from
// the law of each frame.
TEST_F(DialLevelsTest, ReadsTheSameThroughSilenceAndBack) {
  const Signal tone = Sine(11990.0, -0.3, 45.0);
  const Signal low = Sine(997.0, -20.0, 10.0);
  // Sound, a long silence, sound, a short one, a click in a buffer's last frame, silence.
  const auto a = [&](long n) {
    const long buffer = n / FramesPerBuffer;
    if (buffer < 3 || (buffer >= 10 && buffer < 14)) return tone(n);
    if (n == 18 * FramesPerBuffer - 1) return 0.9;
    return 0.0;
  };
  const auto b = [&](long n) {
    const long buffer = n / FramesPerBuffer;
    return buffer < 3 || (buffer >= 11 && buffer < 15) ? low(n) : 0.0;
  };
  for (const DialMode mode : {DialMode::AB, DialMode::MSMinus6, DialMode::MSMinus3}) {
    SCOPED_TRACE(static_cast<int>(mode));
    DialLevels levels(Rate48k, Table, Ballistics::Classic);
    levels.SetOverLamps(OverLamps::TruePeak);
    TruePeak every(Rate48k, TruePeak::Points::Every);
    for (long i = 0; i < 24; ++i) {
      const std::array<std::byte, BufferBytes> bytes = Block(a, b, i);
      const DialLevelsReading reading = levels.Process(bytes, mode, Divisor12);
      std::array<float, 2 * FramesPerBuffer> signals{};
      double sampleA = 0.0;
      double sampleB = 0.0;
      const FrameBlock block = CaptureBlock(bytes);
      for (std::size_t k = 0; k < signals.size() / 2; ++k) {
        const StereoFrame frame{block.Channel(0)[k], block.Channel(1)[k]};
        const DialSignals law =
            WithDialLaw(mode, [&](auto l) { return decltype(l)::SignedOf(frame); });
        signals[2 * k] = static_cast<float>(law.Left) / 32768.0F;
        signals[2 * k + 1] = static_cast<float>(law.Right) / 32768.0F;
        sampleA = std::max(sampleA, std::fabs(law.Left / 32768.0));
        sampleB = std::max(sampleB, std::fabs(law.Right / 32768.0));
      }
      const ChannelPeaks full = every.Add(signals);
      ASSERT_EQ(reading.TruePeakA, full.A) << "buffer " << i;
      ASSERT_EQ(reading.TruePeakB, full.B) << "buffer " << i;
      ASSERT_EQ(reading.SamplePeakA, sampleA) << "buffer " << i;
      ASSERT_EQ(reading.SamplePeakB, sampleB) << "buffer " << i;
      ASSERT_EQ(reading.Dials.LampLevelA, std::lround(full.A * 32768.0)) << "buffer " << i;
      ASSERT_EQ(reading.Dials.LampLevelB, std::lround(full.B * 32768.0)) << "buffer " << i;
    }
  }
}

}  // namespace
}  // namespace ppm
