#include "app/analysis/AnalysisRequest.h"

#include "settings/Settings.h"

namespace ppm {

std::optional<DialMode> DialsNamed(std::string_view name) {
  if (name == "ab") return DialMode::AB;
  if (name == "ms6") return DialMode::MSMinus6;
  if (name == "ms3") return DialMode::MSMinus3;
  return std::nullopt;
}

std::string_view DialsName(DialMode mode) {
  if (mode == DialMode::MSMinus6) return "ms6";
  if (mode == DialMode::MSMinus3) return "ms3";
  return "ab";
}

std::optional<OverLamps> LampsNamed(std::string_view name) {
  if (name == SamplePeakLampsName) return OverLamps::SamplePeak;
  if (name == TruePeakLampsName) return OverLamps::TruePeak;
  return std::nullopt;
}

std::string_view LampsName(OverLamps lamps) {
  return lamps == OverLamps::TruePeak ? TruePeakLampsName : SamplePeakLampsName;
}

std::string_view LeftDialName(DialMode mode) { return mode == DialMode::AB ? "A" : "M"; }
std::string_view RightDialName(DialMode mode) { return mode == DialMode::AB ? "B" : "S"; }

}  // namespace ppm
