#include "meter/levels/StereoCorrelation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

namespace ppm {

namespace {

// A 16-bit sample's scale: 1.0 at digital full scale.
constexpr double SampleScale = 1.0 / 32768.0;
// Averages below this are set to zero at the end of a block. In long silence they decay towards
// zero forever and would reach the denormal range, where every operation on them is many times
// slower; none of them means anything down there (the floor is 1e-7, the smallest product of two
// 16-bit samples' share of a frame some 4e-15 at 768 kHz), and within one block a value above
// this cannot fall below 1e-300, even at 8 kHz.
constexpr double Negligible = 1e-30;

double Flushed(double value) { return std::abs(value) < Negligible ? 0.0 : value; }

}  // namespace

void HoldLowest(std::optional<double>& lowest, const CorrelationReading& reading) {
  if (reading.Lowest && (!lowest || *reading.Lowest < *lowest)) lowest = reading.Lowest;
}

StereoCorrelation::StereoCorrelation(SampleRate rate)
    : Weight(-std::expm1(-1.0 / rate.FramesIn(TimeConstantSeconds))),
      FloorPower(std::pow(10.0, FloorDb / 10.0)),
      WarmUpFrames(std::lround(rate.FramesIn(TimeConstantSeconds))) {}

double StereoCorrelation::SecondsToSettle() {
  return TimeConstantSeconds * std::log(10.0) * (-FloorDb / 10.0);
}

void StereoCorrelation::Reset() {
  ProductAB = 0.0;
  PowerA = 0.0;
  PowerB = 0.0;
  FramesOfSound = 0;
}

CorrelationReading StereoCorrelation::Process(const FrameBlock& block) {
  const std::span<const std::int32_t> a = block.Channel(0);
  const std::span<const std::int32_t> b = block.Channel(1);
  // Held in locals, so that the compiler keeps them in registers across the frames.
  double product = ProductAB;
  double powerA = PowerA;
  double powerB = PowerB;
  long sound = FramesOfSound;
  double lowest = std::numeric_limits<double>::infinity();
  std::optional<double> last;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const double x = a[k] * SampleScale;
    const double y = b[k] * SampleScale;
    product += Weight * (x * y - product);
    powerA += Weight * (x * x - powerA);
    powerB += Weight * (y * y - powerB);
    const bool soundA = powerA >= FloorPower;
    const bool soundB = powerB >= FloorPower;
    if (!soundA && !soundB) {
      sound = 0;
      last.reset();
      continue;
    }
    if (sound < WarmUpFrames) {
      ++sound;
      last.reset();
      continue;
    }
    // One channel under the floor: the product of a channel that carries nothing, exactly 0,
    // and no division by its vanishing average.
    const double figure = soundA && soundB ? product / std::sqrt(powerA * powerB) : 0.0;
    lowest = std::min(lowest, figure);
    last = figure;
  }
  ProductAB = Flushed(product);
  PowerA = Flushed(powerA);
  PowerB = Flushed(powerB);
  FramesOfSound = sound;

  // Rounding can carry a figure of two identical channels a few units of the last place beyond 1.
  const auto clamped = [](double figure) { return std::clamp(figure, -1.0, 1.0); };
  CorrelationReading reading;
  if (last) reading.Figure = clamped(*last);
  if (std::isfinite(lowest)) reading.Lowest = clamped(lowest);
  return reading;
}

}  // namespace ppm
