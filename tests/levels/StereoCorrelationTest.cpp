// The stereo correlation against the figures its definition gives in closed form, on signals made
// here as the capture records them (16-bit blocks of 600 frames): a sine on both channels reads
// +1, one channel inverted -1, a sine against its copy shifted by 90 degrees cos 90 = 0, two
// independent noises 0 (within a few standard errors of an estimate over some 2 tau * rate
// frames), a silent channel the chosen 0, silence nothing. Then the exponential average's own
// closed forms, which pin its time constant (300 ms, libossia's correlation meter's default):
// after a switch from in phase to antiphase the averaged product is P (2 e^(-t/tau) - 1), the
// figure crossing zero tau ln 2 after the switch; and the floor (-70 dB), through which a tone's
// mean square falls at 10 log10(e) / tau dB a second once it stops.
#include "meter/levels/StereoCorrelation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/FrameBlock.h"
#include "tests/support/FrameEncoder.h"

namespace ppm {
namespace {

constexpr double Tau = 0.3;  // seconds: the time constant the figures below are worked out for
constexpr double Pi = std::numbers::pi;

// A frame of A and B as doubles, 1.0 full scale, for frame number n at a rate.
using FrameFunction = std::function<std::pair<double, double>(long n, double rate)>;

std::int16_t Sixteen(double x) {
  return static_cast<std::int16_t>(std::lround(std::clamp(x * 32768.0, -32768.0, 32767.0)));
}

double Sine(long n, double rate, double phaseDegrees = 0.0) {
  return std::sin(2.0 * Pi * 1000.0 * static_cast<double>(n) / rate + phaseDegrees * Pi / 180.0);
}

// A measurement fed signals as the capture records them: Feed gives the readings of every
// 600-frame block of `seconds` of the signal, its frames numbered on from the last call's.
struct Recording {
  explicit Recording(std::int32_t rate)
      : Rate(rate), Correlation(SampleRate{rate}), Block(2, SampleRate{rate}) {}

  std::vector<CorrelationReading> Feed(double seconds, const FrameFunction& frame) {
    const long frames = std::lround(seconds * Rate);
    std::vector<CorrelationReading> readings;
    std::array<std::byte, BufferBytes> bytes{};
    for (long done = 0; done < frames;) {
      const long count = std::min<long>(FramesPerBuffer, frames - done);
      for (long k = 0; k < count; ++k) {
        const auto [a, b] = frame(Next + k, Rate);
        test::PutFrame(bytes, static_cast<std::size_t>(k), Sixteen(a), Sixteen(b));
      }
      Block.Decode16Bit(std::span<const std::byte>(bytes).first(
          static_cast<std::size_t>(count) * BytesPerFrame));
      readings.push_back(Correlation.Process(Block));
      done += count;
      Next += count;
    }
    return readings;
  }

  std::int32_t Rate;
  StereoCorrelation Correlation;
  FrameBlock Block;
  long Next = 0;
};

// ---------------------------------------------------------------------------------------------
// The closed forms, at three rates: the time constant is in seconds.

struct FigureCase {
  const char* Name;
  double Seconds;
  FrameFunction Frame;
  std::optional<double> Figure;  // what every reading after the warm-up reads; empty: undefined
  double Tolerance;              // 0: exactly
};

void PrintTo(const FigureCase& c, std::ostream* out) { *out << c.Name; }

std::vector<FigureCase> FigureCases() {
  // -6 dBFS: an inverted sample never meets the 16-bit range's one-sided end.
  constexpr double Half = 0.5;
  return {
      {"SameSineOnBoth", 2.0,
       [](long n, double r) { return std::pair{Half * Sine(n, r), Half * Sine(n, r)}; }, 1.0,
       1e-9},
      {"OneChannelInverted", 2.0,
       [](long n, double r) { return std::pair{Half * Sine(n, r), -Half * Sine(n, r)}; }, -1.0,
       1e-9},
      {"SineAgainstItsCopyShifted90Degrees", 2.0,
       [](long n, double r) { return std::pair{Half * Sine(n, r), Half * Sine(n, r, 90.0)}; },
       0.0, 0.02},
      {"OneChannelSilent", 2.0, [](long n, double r) { return std::pair{Half * Sine(n, r), 0.0}; },
       0.0, 0.0},
      // -80 dBFS on B, the same sine: under the floor, it counts as carrying nothing.
      {"OneChannelUnderTheFloor", 2.0,
       [](long n, double r) { return std::pair{Half * Sine(n, r), 1e-4 * Sine(n, r)}; }, 0.0,
       0.0},
      {"Silence", 2.0, [](long, double) { return std::pair{0.0, 0.0}; }, std::nullopt, 0.0},
  };
}

class CorrelationFigure
    : public testing::TestWithParam<std::tuple<FigureCase, std::int32_t>> {};

TEST_P(CorrelationFigure, ReadsTheClosedFormAfterTheWarmUp) {
  const auto& [c, rate] = GetParam();
  Recording run(rate);
  const std::vector<CorrelationReading> readings = run.Feed(c.Seconds, c.Frame);
  for (std::size_t k = 0; k < readings.size(); ++k) {
    const double end = static_cast<double>((k + 1) * FramesPerBuffer) / rate;
    const CorrelationReading& reading = readings[k];
    // A block ending before 300 ms of sound holds no defined frame; one starting after, only.
    if (!c.Figure || end < Tau) {
      EXPECT_FALSE(reading.Figure.has_value()) << "block ending at " << end << " s";
      EXPECT_FALSE(reading.Lowest.has_value()) << "block ending at " << end << " s";
      continue;
    }
    if (end - static_cast<double>(FramesPerBuffer) / rate < Tau + 1.0 / rate) continue;
    ASSERT_TRUE(reading.Figure.has_value()) << "block ending at " << end << " s";
    ASSERT_TRUE(reading.Lowest.has_value()) << "block ending at " << end << " s";
    if (c.Tolerance == 0.0) {
      EXPECT_EQ(*reading.Figure, *c.Figure) << "block ending at " << end << " s";
      EXPECT_EQ(*reading.Lowest, *c.Figure) << "block ending at " << end << " s";
    } else {
      EXPECT_NEAR(*reading.Figure, *c.Figure, c.Tolerance) << "block ending at " << end << " s";
      EXPECT_NEAR(*reading.Lowest, *c.Figure, c.Tolerance) << "block ending at " << end << " s";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ClosedForms, CorrelationFigure,
    testing::Combine(testing::ValuesIn(FigureCases()), testing::Values(48000, 44100, 96000)),
    [](const testing::TestParamInfo<std::tuple<FigureCase, std::int32_t>>& info) {
      return std::string(std::get<0>(info.param).Name) + "At" +
             std::to_string(std::get<1>(info.param));
    });

// Two independent white noises: the estimate over an exponential window of 2 tau * rate effective
// frames (28 800 at 48 kHz) has a standard error of 1 / sqrt(28 800) = 0.006; over 10 s the figure
// stays within 0.05 of 0 at every frame after the warm-up.
TEST(CorrelationNoise, TwoIndependentNoisesReadZeroOverTenSeconds) {
  std::mt19937 noiseA(1u);
  std::mt19937 noiseB(2u);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  Recording run(48000);
  const std::vector<CorrelationReading> readings = run.Feed(10.0, [&](long, double) {
    return std::pair{uniform(noiseA), uniform(noiseB)};
  });
  ASSERT_EQ(readings.size(), 800U);
  for (std::size_t k = 25; k < readings.size(); ++k) {
    ASSERT_TRUE(readings[k].Figure && readings[k].Lowest) << k;
    EXPECT_NEAR(*readings[k].Figure, 0.0, 0.05) << k;
    EXPECT_GT(*readings[k].Lowest, -0.05) << k;
  }
}

// ---------------------------------------------------------------------------------------------
// The warm-up: the figure of frames since the onset is no measurement until a time constant of
// them has come. At 48 kHz that is 14 400 frames: the 25th block (frames 14 400 to 14 999) has the
// first defined frame, its first.
TEST(CorrelationWarmUp, TheFirstFigureComesAfterOneTimeConstantOfSound) {
  Recording run(48000);
  run.Feed(1.0, [](long, double) { return std::pair{0.0, 0.0}; });
  std::mt19937 noise(3u);
  std::uniform_real_distribution<double> uniform(-0.5, 0.5);
  const std::vector<CorrelationReading> readings =
      run.Feed(0.5, [&](long, double) { return std::pair{uniform(noise), uniform(noise)}; });
  for (std::size_t k = 0; k < 24; ++k) EXPECT_FALSE(readings[k].Figure.has_value()) << k;
  EXPECT_TRUE(readings[24].Figure.has_value());
}

// ---------------------------------------------------------------------------------------------
// The time constant: a sine on both channels for 4 s, then B inverted. With both averages of the
// squares at the tone's P, the average of the product after t s of antiphase is
// P (e^(-t/tau) - (1 - e^(-t/tau))), so the figure is 2 e^(-t/tau) - 1: +0.433 at 100 ms, 0 at
// tau ln 2 = 207.9 ms, -0.264 at 300 ms, -0.929 at 1 s. The sine's own ripple in the averages is
// some 1e-4.
TEST(CorrelationTimeConstant, AfterASwitchToAntiphaseTheFigureIsTwoExpMinusOne) {
  Recording run(48000);
  run.Feed(4.0, [](long n, double r) { return std::pair{0.5 * Sine(n, r), 0.5 * Sine(n, r)}; });
  const std::vector<CorrelationReading> readings = run.Feed(
      1.0, [](long n, double r) { return std::pair{0.5 * Sine(n, r), -0.5 * Sine(n, r)}; });
  for (std::size_t k = 0; k < readings.size(); ++k) {
    const double t = static_cast<double>((k + 1) * FramesPerBuffer) / 48000.0;
    ASSERT_TRUE(readings[k].Figure.has_value());
    EXPECT_NEAR(*readings[k].Figure, 2.0 * std::exp(-t / Tau) - 1.0, 0.002) << t << " s";
  }
  // The crossing of zero, tau ln 2 after the switch, lies in the 17th block (200 to 212.5 ms).
  EXPECT_GT(*readings[15].Figure, 0.0);
  EXPECT_LT(*readings[16].Figure, 0.0);
}

// The lowest within a block: antiphase for 300 ms from in phase, then in phase again from the
// middle of a block. The figure stood lowest, 2 e^-1 - 1 = -0.264, at the switch back; by the
// block's end, 6.25 ms later, the product has recovered to -0.264 e^(-d/tau) + (1 - e^(-d/tau)) of
// P, -0.238: a reading of the block's end alone would miss the lowest by 0.026.
TEST(CorrelationLowest, TheLowestWithinABlockIsWhereTheFigureTurned) {
  // In phase for 4 s and 300 frames, antiphase for 14 400 frames, in phase again for the last
  // 300 frames of the 345th block.
  constexpr long Switch = 192300;
  constexpr long SwitchBack = Switch + 14400;
  Recording run(48000);
  const std::vector<CorrelationReading> readings =
      run.Feed(345 * 600 / 48000.0, [](long n, double r) {
        const double sign = n >= Switch && n < SwitchBack ? -1.0 : 1.0;
        return std::pair{0.5 * Sine(n, r), sign * 0.5 * Sine(n, r)};
      });
  ASSERT_EQ(readings.size(), 345U);
  const double turned = 2.0 * std::exp(-1.0) - 1.0;
  const double recovered = std::exp(-0.00625 / Tau);
  const CorrelationReading& last = readings.back();
  ASSERT_TRUE(last.Figure && last.Lowest);
  EXPECT_NEAR(*last.Lowest, turned, 0.002);
  EXPECT_NEAR(*last.Figure, turned * recovered + (1.0 - recovered), 0.002);
}

// ---------------------------------------------------------------------------------------------
// The floor: once the sound stops, the averages decay together, the figure holds, and it goes
// undefined when the louder mean square has fallen through -70 dB, tau ln(P / 1e-7) s after the
// stop for a mean square of P then.

struct SettleCase {
  const char* Name;
  FrameFunction Frame;
  double MeanSquare;  // of the tone, 1.0 full scale
  double Figure;      // the figure it held
};

void PrintTo(const SettleCase& c, std::ostream* out) { *out << c.Name; }

class CorrelationSettle : public testing::TestWithParam<SettleCase> {};

TEST_P(CorrelationSettle, TheFigureHoldsUntilTheLouderChannelFallsThroughTheFloor) {
  const SettleCase& c = GetParam();
  Recording run(48000);
  // 6 s of tone: its average stands at the tone's mean square (1 - e^-20 of it).
  run.Feed(6.0, c.Frame);
  const double seconds = Tau * std::log(c.MeanSquare / 1e-7);
  const std::vector<CorrelationReading> readings =
      run.Feed(seconds + 0.1, [](long, double) { return std::pair{0.0, 0.0}; });
  for (std::size_t k = 0; k < readings.size(); ++k) {
    const double t = static_cast<double>((k + 1) * FramesPerBuffer) / 48000.0;
    if (t < seconds - 0.01) {
      ASSERT_TRUE(readings[k].Figure.has_value()) << t << " s";
      EXPECT_NEAR(*readings[k].Figure, c.Figure, 1e-9) << t << " s";
    } else if (t > seconds + 0.01) {
      EXPECT_FALSE(readings[k].Figure.has_value()) << t << " s";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Floor, CorrelationSettle,
    testing::Values(
        // A sine at -20 dBFS: a mean square of 0.005, 3.25 s to the floor.
        SettleCase{"SineAtMinus20Dbfs",
                   [](long n, double r) { return std::pair{0.1 * Sine(n, r), 0.1 * Sine(n, r)}; },
                   0.005, 1.0},
        // The loudest there is, a square wave at full scale on both channels, B inverted: the
        // settling time the meter tells its silence rest, tau ln 1e7 = 4.84 s.
        SettleCase{"FullScaleSquareInverted",
                   [](long n, double) {
                     const double x = (n / 24) % 2 == 0 ? 32767.0 / 32768.0 : -32767.0 / 32768.0;
                     return std::pair{x, -x};
                   },
                   std::pow(32767.0 / 32768.0, 2), -1.0}),
    [](const testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.Name); });

TEST(CorrelationSettling, TheLongestSettlingIsFromFullScale) {
  EXPECT_NEAR(StereoCorrelation::SecondsToSettle(), 0.3 * std::log(1e7), 1e-12);
}

// A reset forgets the averages: the figure is undefined until a time constant of sound again.
TEST(CorrelationReset, ForgetsEverything) {
  Recording run(48000);
  const auto inPhase = [](long n, double r) {
    return std::pair{0.5 * Sine(n, r), 0.5 * Sine(n, r)};
  };
  ASSERT_TRUE(run.Feed(1.0, inPhase).back().Figure.has_value());
  run.Correlation.Reset();
  const std::vector<CorrelationReading> readings = run.Feed(0.5, inPhase);
  EXPECT_FALSE(readings[23].Figure.has_value());
  EXPECT_EQ(readings[24].Figure, 1.0);
}

}  // namespace
}  // namespace ppm
