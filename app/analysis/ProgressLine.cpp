#include "app/analysis/ProgressLine.h"

#include <algorithm>
#include <cmath>

namespace ppm {

namespace {

// Time left as a person reads it: whole seconds under a minute, then minutes and seconds, then
// hours and minutes.
std::string Duration(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::ceil(std::max(seconds, 0.0)));
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

}  // namespace

std::string ProgressText(const Progress& progress) {
  std::string text = "ppm-meter: " + std::to_string(progress.FilesDone) + " of " +
                     std::to_string(progress.Files) + (progress.Files == 1 ? " file" : " files");
  if (progress.CurrentPercent && progress.FilesDone < progress.Files) {
    const auto percent =
        static_cast<int>(std::clamp(std::floor(*progress.CurrentPercent), 0.0, 99.0));
    text += ", the next " + std::to_string(percent) + " %";
  }
  if (progress.SecondsLeft) text += ", about " + Duration(*progress.SecondsLeft) + " left";
  return text;
}

}  // namespace ppm
