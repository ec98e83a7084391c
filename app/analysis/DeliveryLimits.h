#pragma once
// The loudness a delivery must meet, and a file's verdict against it: the integrated loudness
// within a tolerance of a target, the true peak at most a ceiling, and where a house asks for
// them the loudness range and the highest short-term loudness at most their limits. The named
// sets are the broadcasters' and the streaming services' own; --target, --tolerance,
// --max-true-peak and --max-lra make a house's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "meter/levels/ProgrammeLoudness.h"

namespace ppm {

struct DeliveryLimits {
  std::string Name;                // the name it was chosen by, or "house" for one of its own
  double TargetLufs = -23.0;       // the integrated loudness aimed at
  double ToleranceLu = 1.0;        // either side of the target
  double MaxTruePeakDbtp = -1.0;   // the true peak's ceiling
  std::optional<double> MaxRangeLu;         // the loudness range's, if any
  std::optional<double> MaxShortTermLufs;   // the highest short-term loudness's, if any
};

// ebu-r128, ebu-r128-s1, atsc-a85, streaming-14 or streaming-16; nothing for another name.
std::optional<DeliveryLimits> DeliveryNamed(std::string_view name);
// The names DeliveryNamed takes, as a usage line lists them: "ebu-r128, ebu-r128-s1, ...".
std::string DeliveryNames();

// A file against the limits.
struct DeliveryVerdict {
  bool Passed = false;
  std::optional<double> DifferenceLu;  // integrated minus target, as shown; nothing for silence
  std::vector<std::string> Reasons;    // every limit it fails, one text each; none when it passes
};

// Each figure is judged as the reports show it, to a tenth, so that a figure the table shows
// within a limit never fails it. truncation: a text saying the file ends before its header's
// length, which fails it too; empty for a whole file.
DeliveryVerdict JudgeDelivery(const DeliveryLimits& limits, const LoudnessReading& loudness,
                              const std::string& truncation = {});

}  // namespace ppm
