#include "app/analysis/AnalysisCommand.h"

#include <QDir>
#include <QLocale>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/AnalysisPaths.h"
#include "app/analysis/BatchAnalysis.h"
#include "app/analysis/BatchReport.h"
#include "app/analysis/ProgressLine.h"
#include "app/analysis/SoundFileHeader.h"
#include "app/analysis/AnalysisReport.h"
#include "app/analysis/FileAnalysis.h"
#include "app/analysis/LoudnessPicture.h"
#include "app/analysis/LoudnessTimeline.h"
#include "app/analysis/PictureFile.h"
#include "core/Calibration.h"
#include "core/Faces.h"
#include "core/MeterKind.h"
#include "settings/Settings.h"
#include "settings/qt/QSettingsBackend.h"
#include "settings/qt/SettingsPath.h"

namespace ppm {

namespace {

// The analysis's choices: the command line's, else a first start's, or the stored ones of the
// meter named (or of the unnamed one with --stored-settings). The stored calibration text was
// typed with the locale's decimal separator, as the meter reads it; one that does not parse (or
// none) leaves the meter's first calibration.
AnalysisSettings ResolveSettings(const AnalysisRequest& request, const QString& instance) {
  Settings stored;
  if (request.StoredSettings || !instance.isEmpty()) {
    QSettingsBackend backend(SettingsFilePath(instance));
    ReadSettings(stored, backend);
  }

  AnalysisSettings settings;
  settings.File = request.Paths.empty() ? std::string() : request.Paths.front();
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

// Whether standard input cannot seek: a pipe or a terminal, not a file redirected in.
bool StandardInputIsAPipe() {
  return ::lseek(STDIN_FILENO, 0, SEEK_CUR) == -1 && errno == ESPIPE;
}

void Note(const std::string& line) { std::fprintf(stderr, "ppm-meter: %s\n", line.c_str()); }

bool Write(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

// What standard error says of a file metered: samples clipped.
std::vector<std::string> ResultNotes(const AnalysisSettings& settings,
                                     const AnalysisResult& result) {
  std::vector<std::string> notes;
  if (result.ClippedSamples > 0) {
    notes.push_back(settings.File + ": " + std::to_string(result.ClippedSamples) +
                    " samples beyond digital full scale were clipped to 16 bits.");
  }
  if (result.ClippedCopySamples > 0) {
    notes.push_back(
        settings.File + ": " + std::to_string(result.ClippedCopySamples) +
        " samples of its 48 kHz copy went beyond digital full scale and were clipped to 16 bits.");
  }
  return notes;
}

void TruncationNote(const std::string& path, const std::string& truncation) {
  if (!truncation.empty()) Note(path + ": " + truncation + "; analysed as far as it goes.");
}

// Writes the picture of a file metered, judged when verdict is given; answers why it could not be
// written, or an empty text. Any thread's, once a PictureApplication exists.
std::string PictureProblem(const std::string& file, const AnalysisResult& result,
                           const LoudnessTimeline& timeline,
                           const std::optional<DeliveryLimits>& limits,
                           const std::optional<DeliveryVerdict>& verdict, const std::string& path) {
  LoudnessPicture picture = PictureOfAnalysis(file, result, timeline);
  if (limits && verdict) AddDelivery(picture, *limits, *verdict);
  try {
    WriteLoudnessPicture(picture, path);
  } catch (const AnalysisError& error) {
    return error.what();
  }
  return {};
}

// The exit status of a run: 1 when a file could not be metered, else 3 when one fails the
// delivery's limits, else 0.
int StatusOf(const BatchSummary& summary) {
  if (summary.Errors > 0) return 1;
  return summary.Failed > 0 ? 3 : 0;
}

// The one file's picture, into --plot's file, or into its folder by the file's name.
bool DrawOnePicture(const AnalysisRequest& request, const std::string& file,
                    const AnalysisResult& result, const LoudnessTimeline& timeline,
                    const std::optional<DeliveryVerdict>& verdict) {
  std::string path = request.PicturePath;
  if (IsPictureFolder(path)) {
    QDir().mkpath(QString::fromStdString(path));
    path = PictureNames(path).PathFor(file);
  }
  const PictureApplication drawing;
  const std::string problem = PictureProblem(file, result, timeline, request.Delivery, verdict, path);
  if (!problem.empty()) Note(problem);
  return problem.empty();
}

// One file given: its report as it has always been, with the verdict after it under limits.
int RunOneFile(const AnalysisRequest& request, const QString& instance) {
  // Asked before the reading, which closes standard input when it ends.
  const bool fromPipe = request.Paths.front() == "-" && StandardInputIsAPipe();
  AnalysisSettings settings;
  AnalysisResult result;
  bool written = true;
  // The picture's loudness over time, gathered from the rows as they come.
  std::optional<LoudnessTimeline> timeline;
  if (!request.PicturePath.empty()) timeline.emplace();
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
    const TraceFunction rowsAndTimeline = [trace, &rows, &timeline](const TraceRow& row) {
      if (trace) rows(row);
      if (timeline) timeline->Add(row);
    };
    result = AnalyseFile(settings, trace || timeline ? rowsAndTimeline : TraceFunction{});
    if (trace && !headerWritten) written = Write(TraceHeader()) && written;
  } catch (const AnalysisError& error) {
    Note(error.what());
    // libsndfile reads a WAV or an Ogg stream as it comes, but seeks in a FLAC one.
    if (fromPipe) {
      Note("standard input is a pipe: a FLAC stream (and any format libsndfile must seek in) "
           "needs a file; save it and give the file's name.");
    }
    return 1;
  } catch (const std::exception& error) {
    Note(request.Paths.front() + ": " + error.what());
    return 1;
  }

  for (const std::string& note : ResultNotes(settings, result)) Note(note);
  const std::string truncation =
      settings.File == "-" ? std::string()
                           : TruncationText(ReadSoundFileHeader(settings.File), result.Frames);
  TruncationNote(settings.File, truncation);
  if (request.Delivery) {
    const DeliveryVerdict verdict = JudgeDelivery(*request.Delivery, result.Loudness, truncation);
    if (request.Output == AnalysisOutput::Json)
      written = Write(JsonWithVerdict(JsonReport(settings, result), verdict)) && written;
    if (request.Output == AnalysisOutput::Table) {
      written = Write(TableReport(settings, result) +
                      VerdictTable(*request.Delivery, verdict)) && written;
    }
    if (request.Output == AnalysisOutput::Csv) {
      FileOutcome outcome{settings.File, FileOutcome::Kind::Analysed, result, {}, truncation, {}, {}};
      written = Write(BatchCsvHeader() + BatchCsvRow(settings, outcome, verdict)) && written;
    }
    if (std::fflush(stdout) != 0 || !written) {
      Note("cannot write the analysis to standard output.");
      return 1;
    }
    if (timeline && !DrawOnePicture(request, settings.File, result, *timeline, verdict)) return 1;
    return verdict.Passed ? 0 : 3;
  }
  if (request.Output == AnalysisOutput::Csv) {
    FileOutcome outcome{settings.File, FileOutcome::Kind::Analysed, result, {}, truncation, {}, {}};
    written = Write(BatchCsvHeader() + BatchCsvRow(settings, outcome, std::nullopt)) && written;
  }
  if (request.Output == AnalysisOutput::Json)
    written = Write(JsonReport(settings, result)) && written;
  if (request.Output == AnalysisOutput::Table)
    written = Write(TableReport(settings, result)) && written;
  if (std::fflush(stdout) != 0 || !written) {
    Note("cannot write the analysis to standard output.");
    return 1;
  }
  if (timeline && !DrawOnePicture(request, settings.File, result, *timeline, std::nullopt)) return 1;
  return 0;
}

}  // namespace

int RunAnalysisCommand(const AnalysisRequest& request, const QString& instance) {
  const AnalysisPaths paths = ExpandAnalysisPaths(request.Paths);
  if (request.Paths.size() == 1 && !paths.AnyFolder) return RunOneFile(request, instance);
  if (request.Output == AnalysisOutput::Trace) {
    Note(request.Paths.front() + " is a folder: --trace writes the rows of one file.");
    return 2;
  }
  const bool pictures = !request.PicturePath.empty();
  if (pictures && !IsPictureFolder(request.PicturePath)) {
    Note(request.Paths.front() + " is a folder: --plot FILE draws one file; give a folder ending "
         "in / for a picture of each.");
    return 2;
  }
  for (const std::string& note : paths.Notes) Note(note);
  const AnalysisSettings settings = ResolveSettings(request, instance);
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  // The progress line is written over itself, and wiped before anything else goes to the terminal.
  bool progressShown = false;
  const auto wipe = [&progressShown] {
    if (progressShown) std::fputs("\r\033[K", stderr);
    progressShown = false;
  };
  const auto progress = [&progressShown](const Progress& reading) {
    std::fprintf(stderr, "\r%s\033[K", ProgressText(reading).c_str());
    std::fflush(stderr);
    progressShown = true;
  };

  bool written = true;
  if (request.Output == AnalysisOutput::Table)
    written = Write(BatchTableHead(settings, request.Delivery));
  if (request.Output == AnalysisOutput::Csv) written = Write(BatchCsvHeader());
  BatchSummary summary;
  // Each file's picture is drawn on its job, named in the entries' order beforehand.
  std::optional<PictureApplication> drawing;
  std::vector<std::string> picturePaths;
  bool picturesWritten = true;
  AfterMetering draw;
  if (pictures) {
    QDir().mkpath(QString::fromStdString(request.PicturePath));
    drawing.emplace();
    PictureNames names(request.PicturePath);
    for (const AnalysisEntry& entry : paths.Entries) picturePaths.push_back(names.PathFor(entry.Path));
    draw = [&request, &picturePaths](std::size_t index, FileOutcome& outcome) {
      if (outcome.What != FileOutcome::Kind::Analysed || !outcome.Timeline) return;
      std::optional<DeliveryVerdict> verdict;
      if (request.Delivery) {
        verdict = JudgeDelivery(*request.Delivery, outcome.Result.Loudness, outcome.Truncation);
      }
      outcome.PictureProblem = PictureProblem(outcome.Path, outcome.Result, *outcome.Timeline,
                                              request.Delivery, verdict, picturePaths[index]);
    };
  }
  // The files' gating blocks as one programme's, in bins: the same memory however many files.
  GatedBlocks album(LoudnessHistory::Histogram);
  const auto report = [&](FileOutcome& outcome) {
    wipe();
    if (outcome.What == FileOutcome::Kind::Skipped) {
      Note(outcome.Problem);
      return;
    }
    ++summary.Files;
    std::optional<DeliveryVerdict> verdict;
    if (outcome.What == FileOutcome::Kind::Failed) {
      Note(outcome.Problem);
      ++summary.Errors;
    } else {
      AnalysisSettings file = settings;
      file.File = outcome.Path;
      for (const std::string& note : ResultNotes(file, outcome.Result)) Note(note);
      TruncationNote(outcome.Path, outcome.Truncation);
      album.AddGatingBlocksOf(outcome.Result.Blocks);
      if (request.Delivery) {
        verdict = JudgeDelivery(*request.Delivery, outcome.Result.Loudness, outcome.Truncation);
        ++(verdict->Passed ? summary.Passed : summary.Failed);
      }
      if (!outcome.PictureProblem.empty()) {
        Note(outcome.PictureProblem);
        picturesWritten = false;
      }
    }
    std::string text;
    if (request.Output == AnalysisOutput::Table) text = BatchTableRow(settings, outcome, verdict);
    if (request.Output == AnalysisOutput::Json) text = BatchJsonLine(settings, outcome, verdict);
    if (request.Output == AnalysisOutput::Csv) text = BatchCsvRow(settings, outcome, verdict);
    written = Write(text) && written;
    std::fflush(stdout);
  };
  AnalyseEntries(paths.Entries, settings, request.Jobs.value_or(UsableProcessors()), report,
                 terminal ? std::function<void(const Progress&)>(progress)
                          : std::function<void(const Progress&)>(),
                 draw);
  wipe();
  summary.IntegratedLufs = album.IntegratedLufs();
  if (request.Output == AnalysisOutput::Table) written = Write(BatchTableSummary(summary)) && written;
  if (request.Output == AnalysisOutput::Json) written = Write(BatchJsonSummary(summary)) && written;
  if (std::fflush(stdout) != 0 || !written) {
    Note("cannot write the analysis to standard output.");
    return 1;
  }
  if (!picturesWritten) return 1;
  return StatusOf(summary);
}

}  // namespace ppm
