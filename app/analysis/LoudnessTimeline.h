#pragma once
// The file's loudness over time for its picture, gathered from the analysis's trace rows (one per
// 12.5 ms) without keeping them: the rows fall into intervals, 100 ms at first, each keeping its
// highest momentary and short-term loudness, its highest true peak and whether an over lamp lit
// in it. When the intervals reach their limit, each two neighbours become one of twice the length,
// so that a file of any length keeps between half the limit and the limit, and no peak is lost.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/analysis/FileAnalysis.h"

namespace ppm {

struct TimelineInterval {
  double StartSeconds = 0.0;  // the start of the interval's first row
  double EndSeconds = 0.0;    // the end of its last row
  std::optional<double> MomentaryLufs;  // the highest; empty where undefined throughout
  std::optional<double> ShortTermLufs;
  double TruePeak = 0.0;  // the highest, 1.0 full scale
  bool OverBegan = false;  // an over lamp went from dark to lit in it
};

class LoudnessTimeline {
 public:
  // The rows each first interval holds: 8 rows of 12.5 ms, 100 ms.
  static constexpr std::int64_t FirstRowsPerInterval = 8;
  // Two a pixel of a picture 1200 pixels wide, at most.
  static constexpr std::size_t DefaultIntervalLimit = 2400;

  // intervalLimit: even, at least 2.
  explicit LoudnessTimeline(std::size_t intervalLimit = DefaultIntervalLimit);

  // The analysis's next row, in order.
  void Add(const TraceRow& row);

  // The intervals so far, the last one perhaps not yet full, in order.
  std::vector<TimelineInterval> Intervals() const;
  // How often an over lamp went from dark to lit: either dial's lamp counts.
  std::int64_t OversBegun() const { return Overs; }
  // The row with the highest true peak (the first of equal ones): its end and its peak; empty
  // while every row's true peak was 0.
  std::optional<double> HighestTruePeakSeconds() const;
  double HighestTruePeak() const { return HighestPeak; }

 private:
  void Merge();

  std::size_t Limit;
  std::int64_t RowsPerInterval = FirstRowsPerInterval;
  std::vector<TimelineInterval> Full;  // the intervals with all their rows
  TimelineInterval Open;               // the interval the next row goes into
  std::int64_t OpenRows = 0;          // rows in Open
  double LastEndSeconds = 0.0;        // the end of the last row
  bool LampWasLit = false;            // either lamp lit in the last row
  std::int64_t Overs = 0;
  double HighestPeak = 0.0;
  double HighestPeakSeconds = 0.0;
};

}  // namespace ppm
