#pragma once
// What `ppm-meter --analyse FILE` was asked on the command line: each choice given there, or
// nothing where the stored settings (or the analysis's own default) decide. The option values'
// names live here, once, for the command line and the reports.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/analysis/DeliveryLimits.h"
#include "core/Ballistics.h"
#include "core/DialMode.h"
#include "meter/levels/DialLevels.h"

namespace ppm {

enum class AnalysisOutput {
  Table,  // a table for people
  Json,   // one JSON object
  Trace,  // CSV rows, one per 12.5 ms
  Csv,    // CSV, a row per file
};

struct AnalysisRequest {
  std::vector<std::string> Paths;       // files and folders as given, in the local encoding
  // The choices below left open come from a first start's values, so that the same file reads the
  // same everywhere; with --stored-settings, or a meter named with --instance, from that meter's
  // stored settings.
  bool StoredSettings = false;
  std::optional<Ballistics> Needles;    // --ballistics; else the classic (or the stored choice)
  std::optional<double> CalibrationDb;  // --calibration; else -12 (or the stored "cal")
  DialMode Dials = DialMode::AB;        // --dials
  std::optional<OverLamps> Lamps;       // --lamps; else the sample peak (or the stored choice)
  std::optional<std::array<std::int32_t, 2>> Pair;  // --pair, from 1; else the front pair
  AnalysisOutput Output = AnalysisOutput::Table;
  std::optional<int> Jobs;               // --jobs; else the processors the process may use
  std::optional<DeliveryLimits> Delivery;  // --delivery or the house's own limits; else no verdict
  // --plot: the picture's file, a PNG or an SVG; a folder (ending in /) for a PNG of each
  // file; empty for none.
  std::string PicturePath;
};

// --dials: "ab", "ms6" (the -6 dB law) or "ms3" (the -3 dB law).
std::optional<DialMode> DialsNamed(std::string_view name);
std::string_view DialsName(DialMode mode);
// --lamps: "sample" or "true", the names the settings store them by.
std::optional<OverLamps> LampsNamed(std::string_view name);
std::string_view LampsName(OverLamps lamps);
// --pair: two channel numbers from 1, "N,M".
std::optional<std::array<std::int32_t, 2>> PairNamed(std::string_view text);
// What each dial shows: "A" and "B", or "M" and "S".
std::string_view LeftDialName(DialMode mode);
std::string_view RightDialName(DialMode mode);

}  // namespace ppm
