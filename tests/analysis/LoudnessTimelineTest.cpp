// The picture's loudness over time, gathered from trace rows: intervals that double in length
// at their limit and keep every maximum, the overs as either lamp going from dark to lit, the
// highest true peak's moment.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/analysis/LoudnessTimeline.h"

namespace ppm {
namespace {

constexpr double RowSeconds = 0.0125;

// Row n (from 1) at n * 12.5 ms: -30 LUFS everywhere, no true peak, lamps dark.
TraceRow QuietRow(std::int64_t n) {
  TraceRow row;
  row.Seconds = static_cast<double>(n) * RowSeconds;
  row.MomentaryLufs = -30.0;
  row.ShortTermLufs = -30.0;
  return row;
}

struct LengthCase {
  std::int64_t Rows;
  std::size_t Limit;
  std::size_t Intervals;    // what the timeline holds after the rows
  std::int64_t RowsInFirst;  // the rows its first interval covers
};

std::ostream& operator<<(std::ostream& os, const LengthCase& c) {
  return os << c.Rows << " rows, limit " << c.Limit;
}

class TimelineLength : public testing::TestWithParam<LengthCase> {};

TEST_P(TimelineLength, DoublesItsIntervalsAtTheLimit) {
  const LengthCase& c = GetParam();
  LoudnessTimeline timeline(c.Limit);
  for (std::int64_t n = 1; n <= c.Rows; ++n) timeline.Add(QuietRow(n));
  const std::vector<TimelineInterval> intervals = timeline.Intervals();
  ASSERT_EQ(intervals.size(), c.Intervals);
  EXPECT_DOUBLE_EQ(intervals.front().StartSeconds, 0.0);
  EXPECT_DOUBLE_EQ(intervals.front().EndSeconds, static_cast<double>(c.RowsInFirst) * RowSeconds);
  EXPECT_DOUBLE_EQ(intervals.back().EndSeconds, static_cast<double>(c.Rows) * RowSeconds);
  for (std::size_t i = 1; i < intervals.size(); ++i) {
    EXPECT_DOUBLE_EQ(intervals[i].StartSeconds, intervals[i - 1].EndSeconds) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TimelineLength,
    testing::Values(LengthCase{1, 4, 1, 1},      // one row: an open interval
                    LengthCase{8, 4, 1, 8},      // one full interval of 100 ms
                    LengthCase{31, 4, 4, 8},     // three full, one open
                    LengthCase{32, 4, 2, 16},    // four full: merged into two of 200 ms
                    LengthCase{33, 4, 3, 16},    // and an open one of the new length
                    LengthCase{64, 4, 2, 32},    // merged twice
                    LengthCase{100, 4, 4, 32},   // 3 full of 32 rows and 4 rows open
                    LengthCase{81, 5, 3, 32}),  // an odd limit is taken as the even below
    [](const testing::TestParamInfo<LengthCase>& info) {
      return std::to_string(info.param.Rows) + "RowsLimit" + std::to_string(info.param.Limit);
    });

TEST(Timeline, ATenHourFileKeepsBetweenHalfTheLimitAndTheLimit) {
  LoudnessTimeline timeline;
  const std::int64_t rows = 10 * 3600 * 80;
  for (std::int64_t n = 1; n <= rows; ++n) timeline.Add(QuietRow(n));
  const std::size_t intervals = timeline.Intervals().size();
  EXPECT_GE(intervals, LoudnessTimeline::DefaultIntervalLimit / 2);
  EXPECT_LE(intervals, LoudnessTimeline::DefaultIntervalLimit);
}

TEST(Timeline, KeepsEachMaximumAndTheHighestTruePeaksMoment) {
  LoudnessTimeline timeline(4);
  for (std::int64_t n = 1; n <= 64; ++n) {
    TraceRow row = QuietRow(n);
    if (n == 37) row.MomentaryLufs = -5.0;
    if (n == 38) row.ShortTermLufs = -12.0;
    if (n == 50) row.TruePeak = 0.5;
    if (n == 51) row.TruePeak = 0.9;
    if (n == 60) row.TruePeak = 0.9;  // as high again, later: the first one counts
    timeline.Add(row);
  }
  const std::vector<TimelineInterval> intervals = timeline.Intervals();
  ASSERT_EQ(intervals.size(), 2u);  // rows 1-32 and 33-64
  EXPECT_EQ(intervals[0].MomentaryLufs, -30.0);
  EXPECT_EQ(intervals[1].MomentaryLufs, -5.0);
  EXPECT_EQ(intervals[1].ShortTermLufs, -12.0);
  EXPECT_EQ(intervals[0].TruePeak, 0.0);
  EXPECT_EQ(intervals[1].TruePeak, 0.9);
  EXPECT_EQ(timeline.HighestTruePeak(), 0.9);
  EXPECT_EQ(timeline.HighestTruePeakSeconds(), 51 * RowSeconds);
}

TEST(Timeline, UndefinedLoudnessStaysUndefinedAndGivesWayToAValue) {
  LoudnessTimeline timeline(4);
  for (std::int64_t n = 1; n <= 16; ++n) {
    TraceRow row;
    row.Seconds = static_cast<double>(n) * RowSeconds;
    if (n == 12) row.MomentaryLufs = -40.0;
    timeline.Add(row);
  }
  const std::vector<TimelineInterval> intervals = timeline.Intervals();
  ASSERT_EQ(intervals.size(), 2u);
  EXPECT_FALSE(intervals[0].MomentaryLufs);
  EXPECT_FALSE(intervals[0].ShortTermLufs);
  EXPECT_EQ(intervals[1].MomentaryLufs, -40.0);
  EXPECT_FALSE(intervals[1].ShortTermLufs);
  EXPECT_FALSE(timeline.HighestTruePeakSeconds());
}

TEST(Timeline, AnOverIsEitherLampGoingFromDarkToLit) {
  LoudnessTimeline timeline(8);
  for (std::int64_t n = 1; n <= 40; ++n) {
    TraceRow row = QuietRow(n);
    row.LampA = (n >= 3 && n <= 5) || n == 30;
    row.LampB = n >= 5 && n <= 7;  // lit while A still is: the same over
    timeline.Add(row);
  }
  EXPECT_EQ(timeline.OversBegun(), 2);
  const std::vector<TimelineInterval> intervals = timeline.Intervals();
  ASSERT_EQ(intervals.size(), 5u);
  const std::vector<bool> began{intervals[0].OverBegan, intervals[1].OverBegan,
                                intervals[2].OverBegan, intervals[3].OverBegan,
                                intervals[4].OverBegan};
  EXPECT_EQ(began, (std::vector<bool>{true, false, false, true, false}));
}

}  // namespace
}  // namespace ppm
