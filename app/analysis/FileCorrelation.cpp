#include "app/analysis/FileCorrelation.h"

#include <algorithm>

namespace ppm {

namespace {

bool Below(const CorrelationReading& reading, double figure) {
  return reading.Figure && *reading.Figure < figure;
}

}  // namespace

FileCorrelation::FileCorrelation(SampleRate rate, bool measured) : Rate(rate) {
  if (measured) Correlation.emplace(rate);
}

CorrelationReading FileCorrelation::Add(const FrameBlock& block) {
  const std::int64_t start = Buffers * FramesPerBuffer;
  ++Buffers;
  Last = Correlation ? Correlation->Process(block) : CorrelationReading{};
  HoldLowest(Lowest, Last);
  if (Last.Figure) DefinedFrames += FramesPerBuffer;
  if (Below(Last, -0.5)) BelowHalfFrames += FramesPerBuffer;
  if (Below(Last, 0.0)) {
    BelowZeroFrames += FramesPerBuffer;
    if (!StretchStart) StretchStart = start;
  } else if (StretchStart) {
    if (start - *StretchStart > LongestFrames) {
      LongestStart = *StretchStart;
      LongestFrames = start - *StretchStart;
    }
    StretchStart.reset();
  }
  return Last;
}

CorrelationSummary FileCorrelation::Finish(std::int64_t fileFrames) const {
  // The last buffer's frames beyond the file's end, the padding that filled it up.
  const std::int64_t padding = std::max<std::int64_t>(0, Buffers * FramesPerBuffer - fileFrames);
  const auto trimmed = [&](std::int64_t frames, bool lastCounted) {
    return lastCounted ? frames - padding : frames;
  };
  const std::int64_t defined = trimmed(DefinedFrames, Last.Figure.has_value());
  if (defined <= 0) return {};

  std::int64_t longestStart = LongestStart;
  std::int64_t longestFrames = LongestFrames;
  if (StretchStart && fileFrames - *StretchStart > longestFrames) {
    longestStart = *StretchStart;
    longestFrames = fileFrames - *StretchStart;
  }
  const auto share = [defined](std::int64_t frames) {
    return static_cast<double>(frames) / static_cast<double>(defined);
  };
  CorrelationSummary summary;
  summary.Lowest = Lowest;
  summary.ShareBelowZero = share(trimmed(BelowZeroFrames, Below(Last, 0.0)));
  summary.ShareBelowMinusHalf = share(trimmed(BelowHalfFrames, Below(Last, -0.5)));
  summary.LongestBelowZeroSeconds = Rate.SecondsOf(static_cast<double>(longestFrames));
  if (longestFrames > 0) {
    summary.LongestBelowZeroStartSeconds = Rate.SecondsOf(static_cast<double>(longestStart));
  }
  return summary;
}

}  // namespace ppm
