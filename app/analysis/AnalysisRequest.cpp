#include "app/analysis/AnalysisRequest.h"

#include <charconv>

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

std::optional<std::array<std::int32_t, 2>> PairNamed(std::string_view text) {
  std::array<std::int32_t, 2> pair{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (std::size_t k = 0; k < pair.size(); ++k) {
    if (k == 1) {
      if (at == end || *at != ',') return std::nullopt;
      ++at;
    }
    const auto [next, error] = std::from_chars(at, end, pair[k]);
    if (error != std::errc() || pair[k] < 1) return std::nullopt;
    at = next;
  }
  if (at != end) return std::nullopt;
  return pair;
}

std::string_view LeftDialName(DialMode mode) { return mode == DialMode::AB ? "A" : "M"; }
std::string_view RightDialName(DialMode mode) { return mode == DialMode::AB ? "B" : "S"; }

}  // namespace ppm
