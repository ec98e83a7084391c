#pragma once
// `ppm-meter --analyse FILE`: the file metered without a window, a display or a sound server.

#include <QString>

#include "app/analysis/AnalysisRequest.h"

namespace ppm {

// The choices the command line left open come from the stored settings of the meter named
// instance (empty: the meter itself), read as that meter reads them; then the analysis, its report
// on standard output, notes (channels left out, samples clipped) on standard error. A failure is
// one line on standard error naming the file and the reason; with a picture path, the picture
// after the report. Answers the exit status: 0, or 1 after a failure. Needs no QCoreApplication:
// the picture makes its own, on the offscreen platform.
int RunAnalysisCommand(const AnalysisRequest& request, const QString& instance);

}  // namespace ppm
