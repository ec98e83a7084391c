#include "app/analysis/LoudnessPicture.h"

#include <algorithm>
#include <cmath>

namespace ppm {

LoudnessPicture PictureOfAnalysis(const std::string& fileName, const AnalysisResult& result,
                                  const LoudnessTimeline& timeline) {
  LoudnessPicture picture;
  picture.FileName = fileName;
  if (result.FramesPerSecond > 0) {
    picture.DurationSeconds =
        static_cast<double>(result.Frames) / static_cast<double>(result.FramesPerSecond);
  }
  picture.IntegratedLufs = result.Loudness.IntegratedLufs;
  picture.Overs = timeline.OversBegun();

  const std::vector<TimelineInterval> intervals = timeline.Intervals();
  picture.Momentary.reserve(intervals.size());
  picture.ShortTerm.reserve(intervals.size());
  for (const TimelineInterval& interval : intervals) {
    const double middle = 0.5 * (interval.StartSeconds + interval.EndSeconds);
    picture.Momentary.push_back(LoudnessPoint{middle, interval.MomentaryLufs});
    picture.ShortTerm.push_back(LoudnessPoint{middle, interval.ShortTermLufs});
    if (interval.TruePeak > 0.0) {
      picture.TruePeaks.push_back(TruePeakPoint{middle, 20.0 * std::log10(interval.TruePeak)});
    }
    if (interval.OverBegan) picture.OverSeconds.push_back(middle);
  }

  if (result.Loudness.TruePeakDbtp) {
    // The dials' true peaks hold the file's last frames too, which no row does.
    const double filePeak = std::max(result.Dials[0].TruePeak, result.Dials[1].TruePeak);
    const std::optional<double> seconds = timeline.HighestTruePeakSeconds();
    const bool inTheTail = !seconds || filePeak > timeline.HighestTruePeak();
    picture.HighestTruePeak = TruePeakPoint{inTheTail ? picture.DurationSeconds : *seconds,
                                            *result.Loudness.TruePeakDbtp};
  }
  return picture;
}

void AddDelivery(LoudnessPicture& picture, const DeliveryLimits& limits,
                 const DeliveryVerdict& verdict) {
  picture.Band = TargetBand{limits.TargetLufs, limits.ToleranceLu};
  picture.TruePeakLimitDbtp = limits.MaxTruePeakDbtp;
  std::string text = limits.Name + (verdict.Passed ? ": pass" : ": fail");
  for (std::size_t i = 0; i < verdict.Reasons.size(); ++i) {
    text += (i == 0 ? ": " : "; ") + verdict.Reasons[i];
  }
  picture.Verdict = text;
}

}  // namespace ppm
