#pragma once
// What `ppm-meter --analyse FILE` was asked on the command line: each choice given there, or
// nothing where the stored settings (or the analysis's own default) decide. The option values'
// names live here, once, for the command line and the reports.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Ballistics.h"
#include "core/DialMode.h"
#include "meter/levels/DialLevels.h"

namespace ppm {

enum class AnalysisOutput {
  Table,  // a table for people
  Json,   // one JSON object
  Trace,  // CSV rows, one per 12.5 ms
};

struct AnalysisRequest {
  std::string File;                     // as given, in the local encoding
  std::optional<Ballistics> Needles;    // --ballistics; else the stored choice
  std::optional<double> CalibrationDb;  // --calibration; else the stored "cal", else -12
  DialMode Dials = DialMode::AB;        // --dials
  std::optional<OverLamps> Lamps;       // --lamps; else the stored choice
  std::optional<std::array<std::int32_t, 2>> Pair;  // --pair, from 1; else the front pair
  AnalysisOutput Output = AnalysisOutput::Table;
};

// --dials: "ab", "ms6" (the -6 dB law) or "ms3" (the -3 dB law).
std::optional<DialMode> DialsNamed(std::string_view name);
// --lamps: "sample" or "true", the names the settings store them by.
std::optional<OverLamps> LampsNamed(std::string_view name);
std::string_view LampsName(OverLamps lamps);
// --pair: two channel numbers from 1, "N,M".
std::optional<std::array<std::int32_t, 2>> PairNamed(std::string_view text);
// What each dial shows: "A" and "B", or "M" and "S".
std::string_view LeftDialName(DialMode mode);
std::string_view RightDialName(DialMode mode);

}  // namespace ppm
