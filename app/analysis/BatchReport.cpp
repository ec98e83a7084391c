#include "app/analysis/BatchReport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/analysis/AnalysisReport.h"
#include "app/analysis/AnalysisRequest.h"
#include "app/analysis/JsonText.h"
#include "app/analysis/ReadingScale.h"
#include "app/analysis/TerminalColumns.h"
#include "core/FigureText.h"
#include "core/MeterKind.h"

namespace ppm {

namespace {

// The table's columns, in terminal columns: the loudness figures, the true peak, the highest
// reading of either dial, the difference from the target and the verdict; the file's name last,
// so that a long path leaves the figures lined up.
constexpr std::array<std::size_t, 7> Widths{11, 8, 11, 15, 10, 12, 9};

std::string Level(const std::optional<double>& value) {
  return FigureText(value, PersonDecimals, TerminalFigures);
}

// The higher needle reading of the two dials, in dB relative to the alignment level.
std::optional<double> HighestReading(const AnalysisResult& result, double calibrationDb) {
  std::optional<double> highest;
  for (const DialSummary& dial : result.Dials) {
    const std::optional<double> reading = DecibelsOverMark4(dial.HighestLevel, calibrationDb);
    if (reading && (!highest || *reading > *highest)) highest = reading;
  }
  return highest;
}

std::string JsonReasons(const std::vector<std::string>& reasons) {
  std::string json = "[";
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i > 0) json += ", ";
    json += JsonString(reasons[i]);
  }
  return json + "]";
}

// A CSV field quoted where it holds a comma, a quote or a line end.
std::string CsvText(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Joined(const std::vector<std::string>& reasons) {
  std::string text;
  for (const std::string& reason : reasons) text += (text.empty() ? "" : "; ") + reason;
  return text;
}

std::vector<std::string> ReasonsOf(const FileOutcome& outcome,
                                   const std::optional<DeliveryVerdict>& verdict) {
  if (outcome.What != FileOutcome::Kind::Analysed) return {outcome.Problem};
  return verdict ? verdict->Reasons : std::vector<std::string>{};
}

std::string LimitsText(const DeliveryLimits& limits) {
  std::string text = limits.Name + ": " + Level(limits.TargetLufs) + " LUFS within " +
                     UnsignedFigureText(limits.ToleranceLu, PersonDecimals, TerminalFigures) +
                     " LU, true peak at most " + Level(limits.MaxTruePeakDbtp) + " dBTP";
  if (limits.MaxRangeLu) {
    text += ", range at most " +
            UnsignedFigureText(*limits.MaxRangeLu, PersonDecimals, TerminalFigures) + " LU";
  }
  if (limits.MaxShortTermLufs) {
    text += ", short-term at most " + Level(*limits.MaxShortTermLufs) + " LUFS";
  }
  return text;
}

}  // namespace

std::string VerdictName(const FileOutcome& outcome, const std::optional<DeliveryVerdict>& verdict) {
  if (outcome.What != FileOutcome::Kind::Analysed) return "error";
  if (!verdict) return {};
  return verdict->Passed ? "pass" : "fail";
}

std::string BatchTableHead(const AnalysisSettings& settings,
                           const std::optional<DeliveryLimits>& limits) {
  std::string head = ChoicesTable(settings, false);
  head += "Dials        " + std::string(DialsName(settings.Dials)) + "\n";
  if (limits) head += "Delivery     " + LimitsText(*limits) + "\n";
  head += "\n";
  head += PaddedLeft("Integrated", Widths[0]) + PaddedLeft("Range", Widths[1]) +
          PaddedLeft("True peak", Widths[2]) + PaddedLeft("Short-term max", Widths[3]) +
          PaddedLeft("Reading", Widths[4]) + PaddedLeft("Difference", Widths[5]) +
          PaddedLeft("Verdict", Widths[6]) + "  File\n";
  return head;
}

std::string BatchTableRow(const AnalysisSettings& settings, const FileOutcome& outcome,
                          const std::optional<DeliveryVerdict>& verdict) {
  std::string row;
  if (outcome.What == FileOutcome::Kind::Analysed) {
    const LoudnessReading& loudness = outcome.Result.Loudness;
    row += PaddedLeft(Level(loudness.IntegratedLufs), Widths[0]) +
           PaddedLeft(UnsignedFigureText(loudness.RangeLu, PersonDecimals, TerminalFigures),
                      Widths[1]) +
           PaddedLeft(Level(loudness.TruePeakDbtp), Widths[2]) +
           PaddedLeft(Level(loudness.MaxShortTermLufs), Widths[3]) +
           PaddedLeft(Level(HighestReading(outcome.Result, settings.CalibrationDb)), Widths[4]);
    row += PaddedLeft(verdict ? Level(verdict->DifferenceLu) : std::string(FigureDash), Widths[5]);
  } else {
    for (std::size_t column = 0; column < 6; ++column) {
      row += PaddedLeft(std::string(FigureDash), Widths[column]);
    }
  }
  const std::string name = VerdictName(outcome, verdict);
  row += PaddedLeft(name.empty() ? std::string(FigureDash) : name, Widths[6]) + "  " + outcome.Path +
         "\n";
  for (const std::string& reason : ReasonsOf(outcome, verdict)) row += "    " + reason + "\n";
  return row;
}

std::string BatchTableSummary(const BatchSummary& summary) {
  return "\nFiles " + std::to_string(summary.Files) + ", passed " + std::to_string(summary.Passed) +
         ", failed " + std::to_string(summary.Failed) + ", errors " +
         std::to_string(summary.Errors) + "\nAll as one programme   " +
         Level(summary.IntegratedLufs) + (summary.IntegratedLufs ? " LUFS" : "") + "\n";
}

std::string BatchJsonLine(const AnalysisSettings& settings, const FileOutcome& outcome,
                          const std::optional<DeliveryVerdict>& verdict) {
  if (outcome.What != FileOutcome::Kind::Analysed) {
    return "{\"file\": " + JsonString(outcome.Path) + ", \"verdict\": \"error\", \"reasons\": " +
           JsonReasons({outcome.Problem}) + "}\n";
  }
  AnalysisSettings file = settings;
  file.File = outcome.Path;
  std::string json = JsonReport(file, outcome.Result);
  json.resize(json.size() - 2);  // the closing brace and the line end
  const std::string name = VerdictName(outcome, verdict);
  // A file whose channels the report names has its channel count and layout there already.
  if (!ReportNamesChannels(file, outcome.Result)) {
    json += ", \"channels\": " + std::to_string(outcome.Result.Channels) +
            ", \"layout\": " + JsonString(outcome.Result.Layout.Name);
  }
  json += ", \"dial_mode\": " + JsonString(DialsName(settings.Dials)) +
          ", \"verdict\": " + (name.empty() ? std::string("null") : JsonString(name)) +
          ", \"difference_lu\": " + JsonNumber(verdict ? verdict->DifferenceLu : std::nullopt, 1) +
          ", \"reasons\": " + JsonReasons(ReasonsOf(outcome, verdict)) + "}\n";
  return json;
}

std::string BatchJsonSummary(const BatchSummary& summary) {
  return "{\"summary\": {\"files\": " + std::to_string(summary.Files) +
         ", \"passed\": " + std::to_string(summary.Passed) +
         ", \"failed\": " + std::to_string(summary.Failed) +
         ", \"errors\": " + std::to_string(summary.Errors) +
         ", \"integrated_lufs\": " + JsonNumber(summary.IntegratedLufs, 2) + "}}\n";
}

std::string BatchCsvHeader() {
  return "file,verdict,difference_lu,integrated_lufs,range_lu,momentary_max_lufs,"
         "short_term_max_lufs,true_peak_dbtp,ppm_max_db,rate,frames,channels,layout,meter,"
         "ballistics,calibration_db,lamps,dial_mode,reasons\n";
}

std::string BatchCsvRow(const AnalysisSettings& settings, const FileOutcome& outcome,
                        const std::optional<DeliveryVerdict>& verdict) {
  std::string row = CsvText(outcome.Path) + "," + VerdictName(outcome, verdict) + ",";
  if (outcome.What == FileOutcome::Kind::Analysed) {
    const AnalysisResult& result = outcome.Result;
    const LoudnessReading& loudness = result.Loudness;
    row += CsvNumber(verdict ? verdict->DifferenceLu : std::nullopt, 1) + "," +
           CsvNumber(loudness.IntegratedLufs, 2) + "," + CsvNumber(loudness.RangeLu, 2) + "," +
           CsvNumber(loudness.MaxMomentaryLufs, 2) + "," + CsvNumber(loudness.MaxShortTermLufs, 2) +
           "," + CsvNumber(loudness.TruePeakDbtp, 2) + "," +
           CsvNumber(HighestReading(result, settings.CalibrationDb), 2) + "," +
           std::to_string(result.FramesPerSecond) + "," + std::to_string(result.Frames) + "," +
           std::to_string(result.Channels) + "," + result.Layout.Name + "," +
           std::string(MeterKindName(MeterKindOf(settings.Needles))) + "," +
           std::string(BallisticsName(settings.Needles)) + "," +
           CsvNumber(settings.CalibrationDb, 2) + "," + std::string(LampsName(settings.Lamps)) +
           "," + std::string(DialsName(settings.Dials)) + ",";
  } else {
    row += std::string(16, ',');
  }
  return row + CsvText(Joined(ReasonsOf(outcome, verdict))) + "\n";
}

std::string VerdictTable(const DeliveryLimits& limits, const DeliveryVerdict& verdict) {
  std::string table = "\nDelivery     " + LimitsText(limits) + "\n";
  table += "Difference   " + (verdict.DifferenceLu ? Level(verdict.DifferenceLu) + " LU" : std::string(FigureDash)) + "\n";
  table += std::string("Verdict      ") + (verdict.Passed ? "pass" : "fail") + "\n";
  for (const std::string& reason : verdict.Reasons) table += "    " + reason + "\n";
  return table;
}

std::string JsonWithVerdict(std::string json, const DeliveryVerdict& verdict) {
  json.resize(json.size() - 2);
  return json + ", \"verdict\": " + JsonString(verdict.Passed ? "pass" : "fail") +
         ", \"difference_lu\": " + JsonNumber(verdict.DifferenceLu, 1) +
         ", \"reasons\": " + JsonReasons(verdict.Reasons) + "}\n";
}

}  // namespace ppm
