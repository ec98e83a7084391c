#include "app/analysis/LoudnessTimeline.h"

#include <algorithm>

namespace ppm {

namespace {

std::optional<double> Higher(const std::optional<double>& a, const std::optional<double>& b) {
  if (!a) return b;
  if (!b) return a;
  return std::max(*a, *b);
}

TimelineInterval Joined(const TimelineInterval& first, const TimelineInterval& second) {
  return TimelineInterval{first.StartSeconds,
                         second.EndSeconds,
                         Higher(first.MomentaryLufs, second.MomentaryLufs),
                         Higher(first.ShortTermLufs, second.ShortTermLufs),
                         std::max(first.TruePeak, second.TruePeak),
                         first.OverBegan || second.OverBegan};
}

}  // namespace

LoudnessTimeline::LoudnessTimeline(std::size_t intervalLimit)
    : Limit(std::max<std::size_t>(2, intervalLimit & ~std::size_t{1})) {
  Full.reserve(Limit);
}

void LoudnessTimeline::Add(const TraceRow& row) {
  const bool lit = row.LampA || row.LampB;
  const bool overBegan = lit && !LampWasLit;
  LampWasLit = lit;
  if (overBegan) ++Overs;
  if (row.TruePeak > HighestPeak) {
    HighestPeak = row.TruePeak;
    HighestPeakSeconds = row.Seconds;
  }

  if (OpenRows == 0) Open = TimelineInterval{LastEndSeconds, row.Seconds, {}, {}, 0.0, false};
  Open.EndSeconds = row.Seconds;
  Open.MomentaryLufs = Higher(Open.MomentaryLufs, row.MomentaryLufs);
  Open.ShortTermLufs = Higher(Open.ShortTermLufs, row.ShortTermLufs);
  Open.TruePeak = std::max(Open.TruePeak, row.TruePeak);
  Open.OverBegan = Open.OverBegan || overBegan;
  LastEndSeconds = row.Seconds;
  if (++OpenRows < RowsPerInterval) return;
  Full.push_back(Open);
  OpenRows = 0;
  if (Full.size() == Limit) Merge();
}

void LoudnessTimeline::Merge() {
  // Limit is even: every interval finds its neighbour.
  for (std::size_t i = 0; i < Full.size() / 2; ++i) Full[i] = Joined(Full[2 * i], Full[2 * i + 1]);
  Full.resize(Full.size() / 2);
  RowsPerInterval *= 2;
}

std::vector<TimelineInterval> LoudnessTimeline::Intervals() const {
  std::vector<TimelineInterval> intervals = Full;
  if (OpenRows > 0) intervals.push_back(Open);
  return intervals;
}

std::optional<double> LoudnessTimeline::HighestTruePeakSeconds() const {
  if (HighestPeak <= 0.0) return std::nullopt;
  return HighestPeakSeconds;
}

}  // namespace ppm
