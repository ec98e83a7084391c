#include "app/analysis/ReadingScale.h"

#include <cmath>

#include "core/ScaleMarks.h"

namespace ppm {

namespace {

constexpr int Mark4 = 4;
constexpr int FirstMark = 1;
constexpr int LastMark = 7;

// Mark m's level relative to mark 4, in dB (m from 1 to 7).
double MarkDecibels(int m) {
  return 20.0 * std::log10(static_cast<double>(ScaleMarks[static_cast<std::size_t>(m)].LevelIndex) /
                           static_cast<double>(ScaleMarks[Mark4].LevelIndex));
}

}  // namespace

std::optional<double> DecibelsOverMark4(double level, double calibrationDb) {
  if (!(level > 0.0)) return std::nullopt;
  return 20.0 * std::log10(level / 32768.0) - calibrationDb;
}

double MarkNumber(double decibelsOverMark4) {
  if (decibelsOverMark4 < MarkDecibels(FirstMark)) {
    return std::pow(10.0, (decibelsOverMark4 - MarkDecibels(FirstMark)) / 20.0);
  }
  for (int m = FirstMark; m < LastMark; ++m) {
    const double low = MarkDecibels(m);
    const double high = MarkDecibels(m + 1);
    if (decibelsOverMark4 <= high) return m + (decibelsOverMark4 - low) / (high - low);
  }
  const double step = MarkDecibels(LastMark) - MarkDecibels(LastMark - 1);
  return LastMark + (decibelsOverMark4 - MarkDecibels(LastMark)) / step;
}

}  // namespace ppm
