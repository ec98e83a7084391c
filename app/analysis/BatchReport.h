#pragma once
// The reports of several files: a table of one row per file with a summary, JSON Lines (one
// object per file, then the summary's), or CSV with a header; and the verdict added to the one
// file's own table and JSON. Figures as the one file's reports write them (FigureText).

#include <optional>
#include <string>

#include "app/analysis/BatchAnalysis.h"
#include "app/analysis/DeliveryLimits.h"
#include "app/analysis/FileAnalysis.h"

namespace ppm {

// The counts of a run and the loudness of all its files gated as one programme.
struct BatchSummary {
  std::int64_t Files = 0;
  std::int64_t Passed = 0;
  std::int64_t Failed = 0;
  std::int64_t Errors = 0;
  std::optional<double> IntegratedLufs;
};

// Table: the choices and the limits, a line of column names, a row per file (with its reasons
// below it), then the summary.
std::string BatchTableHead(const AnalysisSettings& settings, const std::optional<DeliveryLimits>& limits);
std::string BatchTableRow(const AnalysisSettings& settings, const FileOutcome& outcome,
                          const std::optional<DeliveryVerdict>& verdict);
std::string BatchTableSummary(const BatchSummary& summary);

// JSON Lines: a file's object (the one file's keys, then "channels", "layout", "dial_mode",
// "verdict", "difference_lu" and "reasons"); a file that could not be metered is {"file",
// "verdict": "error", "reasons"}. The last line: {"summary": {...}}.
std::string BatchJsonLine(const AnalysisSettings& settings, const FileOutcome& outcome,
                          const std::optional<DeliveryVerdict>& verdict);
std::string BatchJsonSummary(const BatchSummary& summary);

// CSV: the header, then a row per file.
std::string BatchCsvHeader();
std::string BatchCsvRow(const AnalysisSettings& settings, const FileOutcome& outcome,
                        const std::optional<DeliveryVerdict>& verdict);

// One file under a delivery's limits: the lines under its table, and its JSON object with
// "verdict", "difference_lu" and "reasons" added.
std::string VerdictTable(const DeliveryLimits& limits, const DeliveryVerdict& verdict);
std::string JsonWithVerdict(std::string json, const DeliveryVerdict& verdict);

// What the file's verdict is called: "pass", "fail", "error", or nothing without limits.
std::string VerdictName(const FileOutcome& outcome, const std::optional<DeliveryVerdict>& verdict);

}  // namespace ppm
