#pragma once
// What the picture of a file's analysis shows, as plain figures: the loudness over time, the
// integrated value, the target band, the true peaks and the overs, the file's name and the
// verdict. LoudnessPlot draws it; PictureOfAnalysis fills it from one file's analysis, and a
// caller that judges the file against a target adds the band, the limit and the verdict.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis/DeliveryLimits.h"
#include "app/analysis/FileAnalysis.h"
#include "app/analysis/LoudnessTimeline.h"

namespace ppm {

// A loudness at one moment of the file; empty where undefined (a window not yet filled,
// silence).
struct LoudnessPoint {
  double Seconds = 0.0;
  std::optional<double> Lufs;
};

// The loudness a programme should have: Target ± Tolerance.
struct TargetBand {
  double TargetLufs = 0.0;
  double ToleranceLu = 0.0;
};

struct TruePeakPoint {
  double Seconds = 0.0;
  double Dbtp = 0.0;
};

struct LoudnessPicture {
  std::string FileName;          // as the title line shows it
  double DurationSeconds = 0.0;  // the file's length
  // Each point the highest of its stretch of time, at the stretch's middle, in order; a few
  // thousand at most, whatever the file's length.
  std::vector<LoudnessPoint> Momentary;
  std::vector<LoudnessPoint> ShortTerm;
  std::optional<double> IntegratedLufs;
  std::optional<TargetBand> Band;              // none: no band is shaded
  std::optional<double> TruePeakLimitDbtp;     // none: no limit is drawn
  std::optional<TruePeakPoint> HighestTruePeak;  // none: a silent file
  // The highest true peak of each stretch of time, at its middle; stretches without a peak
  // left out.
  std::vector<TruePeakPoint> TruePeaks;
  std::vector<double> OverSeconds;  // where over lamps lit, one a stretch at most
  std::int64_t Overs = 0;           // how often they lit
  std::optional<std::string> Verdict;  // none: the title line shows the name alone
};

// The picture of one file's analysis, from the timeline its trace rows filled: no band, no
// limit, no verdict. The highest true peak's figure is the analysis's own (the loudness
// table's), at the moment of the timeline's highest, or at the file's end where the file's last
// frames hold it.
LoudnessPicture PictureOfAnalysis(const std::string& fileName, const AnalysisResult& result,
                                  const LoudnessTimeline& timeline);

// The picture of a file judged against delivery limits: their band and true-peak ceiling, and
// the verdict as "NAME: pass" or "NAME: fail: reason; reason".
void AddDelivery(LoudnessPicture& picture, const DeliveryLimits& limits,
                 const DeliveryVerdict& verdict);

}  // namespace ppm
