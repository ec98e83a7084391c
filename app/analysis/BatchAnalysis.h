#pragma once
// Many files metered at once: each on one of a few worker threads, one file to a thread at a
// time (so that a job holds one file's analysis, whatever its length), and handed back to the
// calling thread in the order given, whichever finishes first. No Qt.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis/AnalysisPaths.h"
#include "app/analysis/FileAnalysis.h"
#include "app/analysis/LoudnessTimeline.h"
#include "app/analysis/ProgressLine.h"

namespace ppm {

struct FileOutcome {
  enum class Kind {
    Analysed,  // Result holds the file's figures
    Failed,    // it could not be metered: Problem says why, naming the file
    Skipped,   // a file in a folder that no reader knows: Problem is the note
  };
  std::string Path;
  Kind What = Kind::Failed;
  AnalysisResult Result;
  std::string Problem;
  std::string Truncation;  // how the file falls short of its header, or empty
  // The file's loudness over time for its picture, for the work after the metering.
  std::optional<LoudnessTimeline> Timeline;
  std::string PictureProblem;  // why the file's picture could not be written, or empty
};

// What the jobs do with each file after metering it, on the file's worker thread: its index among
// the entries and its outcome, whose Timeline is filled for it and dropped after it.
using AfterMetering = std::function<void(std::size_t, FileOutcome&)>;

// The processors this process may run on (its affinity), at least 1.
int UsableProcessors();

// Meters every entry with these settings (their File set to each entry's path) on jobs worker
// threads. inOrder gets each outcome on the calling thread, in the entries' order; progress, when
// given, gets a reading about every 200 ms while the files are metered, on the calling thread.
// after, when given, runs on the workers, several at once.
void AnalyseEntries(const std::vector<AnalysisEntry>& entries, const AnalysisSettings& settings,
                    int jobs, const std::function<void(FileOutcome&)>& inOrder,
                    const std::function<void(const Progress&)>& progress = {},
                    const AfterMetering& after = {});

}  // namespace ppm
