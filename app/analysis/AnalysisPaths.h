#pragma once
// The paths `ppm-meter --analyse PATH...` was given, as the files to meter: a file as it stands,
// a folder walked to the bottom with the entries of each folder in the order of their names (byte
// by byte, so that every machine walks it alike), "-" for standard input. Symbolic links are
// followed; one that leads back into a folder being walked is left out with a note, so that a loop
// is walked once. Runs on the thread that reads the command line, before any analysis.

#include <string>
#include <vector>

namespace ppm {

struct AnalysisEntry {
  std::string Path;       // as given, or the folder's path and the names down to the entry
  bool InFolder = false;  // found in a folder: one no reader knows is passed over with a note
  std::string Problem;    // empty, or why it cannot be metered (unreadable, a broken link): one line
};

struct AnalysisPaths {
  std::vector<AnalysisEntry> Entries;  // in the order given, each folder's in name order
  std::vector<std::string> Notes;      // what was left out and why, one line each
  bool AnyFolder = false;              // a folder was given
};

AnalysisPaths ExpandAnalysisPaths(const std::vector<std::string>& paths);

}  // namespace ppm
