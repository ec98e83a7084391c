#include "app/analysis/AnalysisCommand.h"

#include <QLocale>

#include <cstdio>
#include <exception>
#include <string>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/AnalysisReport.h"
#include "app/analysis/FileAnalysis.h"
#include "core/Calibration.h"
#include "core/Faces.h"
#include "core/MeterKind.h"
#include "settings/Settings.h"
#include "settings/qt/QSettingsBackend.h"
#include "settings/qt/SettingsPath.h"

namespace ppm {

namespace {

// The analysis's choices: the command line's, else the stored ones. The stored calibration text
// was typed with the locale's decimal separator, as the meter reads it; one that does not parse
// (or none) leaves the meter's first calibration.
AnalysisSettings ResolveSettings(const AnalysisRequest& request, const QString& instance) {
  Settings stored;
  QSettingsBackend backend(SettingsFilePath(instance));
  ReadSettings(stored, backend);

  AnalysisSettings settings;
  settings.File = request.File;
  settings.Needles = request.Needles.value_or(stored.Needles);
  settings.Lamps =
      request.Lamps.value_or(stored.TruePeakLamps ? OverLamps::TruePeak : OverLamps::SamplePeak);
  settings.Dials = request.Dials;
  settings.Pair = request.Pair;
  if (request.CalibrationDb) {
    settings.CalibrationDb = *request.CalibrationDb;
  } else {
    const CalibrationReading cal =
        ParseCalibration(stored.CalText, QLocale::system().decimalPoint().toStdString());
    settings.CalibrationDb = cal.Ok ? cal.Value : ParseCalibration(DefaultCalText, ".").Value;
  }
  return settings;
}

void Note(const std::string& line) { std::fprintf(stderr, "ppm-meter: %s\n", line.c_str()); }

bool Write(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

}  // namespace

int RunAnalysisCommand(const AnalysisRequest& request, const QString& instance) {
  AnalysisSettings settings;
  AnalysisResult result;
  bool written = true;
  try {
    settings = ResolveSettings(request, instance);
    // The trace's header comes with its first row, so that a file that cannot be metered leaves
    // standard output empty; a file without frames still gets it below.
    bool headerWritten = false;
    const double calibrationDb = settings.CalibrationDb;
    const Face& face = FaceOf(MeterKindOf(settings.Needles));
    const TraceFunction rows = [&written, &headerWritten, calibrationDb,
                                &face](const TraceRow& row) {
      if (!headerWritten) written = Write(TraceHeader()) && written;
      headerWritten = true;
      written = Write(TraceLine(row, calibrationDb, face)) && written;
    };
    const bool trace = request.Output == AnalysisOutput::Trace;
    result = AnalyseFile(settings, trace ? rows : TraceFunction{});
    if (trace && !headerWritten) written = Write(TraceHeader()) && written;
  } catch (const AnalysisError& error) {
    Note(error.what());
    return 1;
  } catch (const std::exception& error) {
    Note(request.File + ": " + error.what());
    return 1;
  }

  if (result.ClippedSamples > 0) {
    Note(settings.File + ": " + std::to_string(result.ClippedSamples) +
         " samples beyond digital full scale were clipped to 16 bits.");
  }
  if (result.ClippedCopySamples > 0) {
    Note(settings.File + ": " + std::to_string(result.ClippedCopySamples) +
         " samples of its 48 kHz copy went beyond digital full scale and were clipped to 16 bits.");
  }
  if (request.Output == AnalysisOutput::Json)
    written = Write(JsonReport(settings, result)) && written;
  if (request.Output == AnalysisOutput::Table)
    written = Write(TableReport(settings, result)) && written;
  if (std::fflush(stdout) != 0 || !written) {
    Note("cannot write the analysis to standard output.");
    return 1;
  }
  return 0;
}

}  // namespace ppm
