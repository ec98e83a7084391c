// The stereo correlation in the running meter's cycle: not wanted, nothing of it is measured;
// wanted, every buffer's reading is that of A and B as recorded, whatever the dials show, and the
// closed forms of the measurement's own tests read through the cycle as they do alone: +1 for a
// sine on both channels, -1 with one inverted, cos 90 = 0 against its copy shifted by 90 degrees,
// 0 for two independent noises and for a silent channel, nothing for silence. The lowest figure
// since a reset holds, and silence after a loss lasts until the figure has gone undefined.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "meter/RunningMeter.h"
#include "tests/meter/MeterRig.h"
#include "tests/levels/ToneSequence.h"

namespace ppm {
namespace {

using test::MeterRig;

// Frame n's A and B, 1.0 full scale, at 48 kHz.
using FrameFunction = std::function<std::pair<double, double>(long n)>;

double Sine(long n, double phaseDegrees = 0.0) {
  return 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(n) / 48000.0 +
                        phaseDegrees * std::numbers::pi / 180.0);
}

class CorrelationCycleTest : public ::testing::Test {
 protected:
  // Runs the cycle over `seconds` of the signal, a buffer at a time; the reading after each.
  std::vector<std::optional<CorrelationReading>> Cycles(double seconds,
                                                        const FrameFunction& frame) {
    std::vector<std::optional<CorrelationReading>> readings;
    const long buffers = std::lround(seconds * 80.0);
    for (long i = 0; i < buffers; ++i) {
      std::array<double, 2 * FramesPerBuffer> frames{};
      for (std::size_t k = 0; k < FramesPerBuffer; ++k) {
        const auto [a, b] = frame(Next++);
        frames[2 * k] = a;
        frames[2 * k + 1] = b;
      }
      Rig.Cycle(test::CaptureBuffer(frames, FramesPerBuffer));
      const CorrelationReading* reading = Rig.Meter.Correlation();
      readings.push_back(reading ? std::optional<CorrelationReading>(*reading) : std::nullopt);
    }
    return readings;
  }

  MeterRig Rig;
  long Next = 0;
};

TEST_F(CorrelationCycleTest, NotWantedNothingIsMeasured) {
  EXPECT_FALSE(Rig.Meter.CorrelationMeasured());
  for (const auto& reading : Cycles(0.5, [](long n) { return std::pair{Sine(n), Sine(n)}; })) {
    EXPECT_FALSE(reading.has_value());
  }
  EXPECT_FALSE(Rig.Meter.LowestCorrelation().has_value());
}

struct CycleCase {
  const char* Name;
  double Seconds;
  FrameFunction Frame;
  std::optional<double> Figure;  // empty: undefined
  double Tolerance;              // 0: exactly
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.Name; }

std::vector<CycleCase> CycleCases() {
  // Two independent white noises, made once and replayed in order.
  const auto noise = std::make_shared<std::pair<std::mt19937, std::mt19937>>(11u, 12u);
  return {
      {"SameSineOnBoth", 1.0, [](long n) { return std::pair{Sine(n), Sine(n)}; }, 1.0, 1e-9},
      {"OneChannelInverted", 1.0, [](long n) { return std::pair{Sine(n), -Sine(n)}; }, -1.0, 1e-9},
      {"SineAgainstItsCopyShifted90Degrees", 1.0,
       [](long n) { return std::pair{Sine(n), Sine(n, 90.0)}; }, 0.0, 0.02},
      {"TwoIndependentNoisesOverTenSeconds", 10.0,
       [noise](long) {
         std::uniform_real_distribution<double> uniform(-0.5, 0.5);
         return std::pair{uniform(noise->first), uniform(noise->second)};
       },
       0.0, 0.05},
      {"OneChannelSilent", 1.0, [](long n) { return std::pair{0.0, Sine(n)}; }, 0.0, 0.0},
      {"Silence", 1.0, [](long) { return std::pair{0.0, 0.0}; }, std::nullopt, 0.0},
  };
}

class CorrelationCycleCase : public CorrelationCycleTest,
                             public testing::WithParamInterface<CycleCase> {};

// Under M-S at the -6 dB law, so that a figure of the dials' signals would read otherwise: a sine
// on both channels is all M and no S there, which would read 0.
TEST_P(CorrelationCycleCase, ReadsAAndBAsRecordedWhateverTheDialsShow) {
  const CycleCase& c = GetParam();
  Rig.Meter.SetDialMode(DialMode::MSMinus6);
  Rig.Meter.SetCorrelation(true);
  const auto readings = Cycles(c.Seconds, c.Frame);
  // From the 26th buffer on, every frame of a buffer lies after the first 300 ms of sound.
  for (std::size_t k = 25; k < readings.size(); ++k) {
    ASSERT_TRUE(readings[k].has_value());
    const CorrelationReading& reading = *readings[k];
    if (!c.Figure) {
      EXPECT_FALSE(reading.Figure.has_value()) << k;
      continue;
    }
    ASSERT_TRUE(reading.Figure.has_value()) << k;
    if (c.Tolerance == 0.0) {
      EXPECT_EQ(*reading.Figure, *c.Figure) << k;
    } else {
      EXPECT_NEAR(*reading.Figure, *c.Figure, c.Tolerance) << k;
    }
  }
  if (c.Figure) {
    ASSERT_TRUE(Rig.Meter.LowestCorrelation().has_value());
    EXPECT_NEAR(*Rig.Meter.LowestCorrelation(), *c.Figure, c.Tolerance);
  } else {
    EXPECT_FALSE(Rig.Meter.LowestCorrelation().has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(ClosedForms, CorrelationCycleCase, testing::ValuesIn(CycleCases()),
                         [](const testing::TestParamInfo<CycleCase>& info) {
                           return std::string(info.param.Name);
                         });

// The lowest since a reset: 300 ms of antiphase in a programme in phase drops the figure to
// 2 e^-1 - 1 = -0.264 (the measurement's own closed form); the lowest holds it while the figure
// recovers, a reset puts it back to the figure as it stands, and the figure goes on rising.
TEST_F(CorrelationCycleTest, TheLowestSinceTheResetHoldsUntilTheReset) {
  Rig.Meter.SetCorrelation(true);
  Cycles(2.0, [](long n) { return std::pair{Sine(n), Sine(n)}; });
  ASSERT_EQ(Rig.Meter.LowestCorrelation(), 1.0);
  Cycles(0.3, [](long n) { return std::pair{Sine(n), -Sine(n)}; });
  const auto after = Cycles(1.0, [](long n) { return std::pair{Sine(n), Sine(n)}; });
  ASSERT_TRUE(Rig.Meter.LowestCorrelation().has_value());
  EXPECT_NEAR(*Rig.Meter.LowestCorrelation(), 2.0 * std::exp(-1.0) - 1.0, 0.002);
  ASSERT_TRUE(after.back()->Figure.has_value());
  const double standing = *after.back()->Figure;
  EXPECT_GT(standing, 0.9);

  Rig.Meter.ResetLowestCorrelation();
  EXPECT_EQ(Rig.Meter.LowestCorrelation(), standing);
  const auto next = Cycles(0.0125, [](long n) { return std::pair{Sine(n), Sine(n)}; });
  ASSERT_TRUE(next.back()->Figure.has_value());
  EXPECT_GT(*next.back()->Figure, standing) << "the figure went on rising";
  EXPECT_EQ(Rig.Meter.LowestCorrelation(), standing);

  // Wanted anew, it starts from nothing.
  Rig.Meter.SetCorrelation(false);
  EXPECT_EQ(Rig.Meter.Correlation(), nullptr);
  Rig.Meter.SetCorrelation(true);
  EXPECT_FALSE(Rig.Meter.LowestCorrelation().has_value());
  EXPECT_FALSE(Cycles(0.0125, [](long n) { return std::pair{Sine(n), Sine(n)}; })
                   .back()
                   ->Figure.has_value());
}

// While measured, silence after a loss lasts until a figure of the loudest programme has gone
// undefined: tau ln 1e7 = 4.84 s, longer than anything else the meter shows takes to rest.
TEST_F(CorrelationCycleTest, SilenceAfterALossLastsUntilTheFigureIsUndefined) {
  const double before = Rig.Device.SilenceRests.back();
  Rig.Meter.SetCorrelation(true);
  EXPECT_NEAR(Rig.Device.SilenceRests.back(), 0.3 * std::log(1e7), 1e-12);
  Rig.Meter.SetCorrelation(false);
  EXPECT_EQ(Rig.Device.SilenceRests.back(), before);
}

}  // namespace
}  // namespace ppm
