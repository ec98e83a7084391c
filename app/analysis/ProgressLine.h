#pragma once
// The line that shows how far `ppm-meter --analyse` has come while standard error is a terminal:
// the files done of all, how far the one being metered is, and the time left. Written over itself
// with a carriage return; never when standard error is a file or a pipe.

#include <cstdint>
#include <optional>
#include <string>

namespace ppm {

struct Progress {
  std::int64_t FilesDone = 0;
  std::int64_t Files = 0;
  std::optional<double> CurrentPercent;  // of the first file not yet done; nothing before it is known
  std::optional<double> SecondsLeft;     // nothing until a file is done
};

// "ppm-meter: 3 of 10 files, the next 40 %, about 1 min 5 s left", without a line end.
std::string ProgressText(const Progress& progress);

}  // namespace ppm
