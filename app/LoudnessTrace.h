#pragma once
// The loudness strip's figures written to a file as the meter takes them, for a test or a person
// who wants them in numbers: when the environment names a file in PPM_LOUDNESS_TRACE, every reading
// of the strip (ten a second while it is shown, and one at each reset) appends one line to it, the
// five figures as the strip shows them, separated by tabs: momentary, short-term, integrated with
// its difference from the target, loudness range, true peak. Runs on the GUI thread.

#include <QFile>
#include <memory>

namespace ppm {

class LoudnessStrip;

class LoudnessTrace {
 public:
  // The trace the environment asks for, or none. A file that cannot be opened is told on the
  // standard error output, and the meter runs without it.
  static std::unique_ptr<LoudnessTrace> FromEnvironment();

  // One line of the strip's figures, flushed at once so that a reader sees it.
  void Write(const LoudnessStrip& strip);

 private:
  explicit LoudnessTrace(const QString& path);
  QFile File;
};

}  // namespace ppm
