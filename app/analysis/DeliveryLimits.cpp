#include "app/analysis/DeliveryLimits.h"

#include <array>
#include <cmath>

#include "core/FigureText.h"

namespace ppm {

namespace {

// The named sets. EBU R 128 (2014) for programmes in production: -23 LUFS within 1 LU, true peak
// at most -1 dBTP. EBU R 128 s1 (the supplement for short-form content such as commercials,
// trailers and bumpers, version 2.0, 2016): -23 LUFS within 0.5 LU, -1 dBTP, and a short-term
// loudness of at most -18 LUFS so that a short programme is not made loud by its dynamics; the
// range means nothing over a few seconds and is left out. ATSC A/85 (2013): -24 LKFS within 2 dB,
// -2 dBTP. The streaming services' levels: -14 or -16 LUFS, -1 dBTP, within 1 LU.
const std::array<DeliveryLimits, 5> Named{{
    {"ebu-r128", -23.0, 1.0, -1.0, std::nullopt, std::nullopt},
    {"ebu-r128-s1", -23.0, 0.5, -1.0, std::nullopt, -18.0},
    {"atsc-a85", -24.0, 2.0, -2.0, std::nullopt, std::nullopt},
    {"streaming-14", -14.0, 1.0, -1.0, std::nullopt, std::nullopt},
    {"streaming-16", -16.0, 1.0, -1.0, std::nullopt, std::nullopt},
}};

std::string Figure(double value) { return FigureText(value, PersonDecimals, TerminalFigures); }
std::string Plain(double value) {
  return UnsignedFigureText(std::fabs(value), PersonDecimals, TerminalFigures);
}
// A figure as the reports show it, so that a judgement agrees with the text beside it.
double Shown(double value) { return ShownFigure(value, PersonDecimals, TerminalFigures); }

}  // namespace

std::optional<DeliveryLimits> DeliveryNamed(std::string_view name) {
  for (const DeliveryLimits& limits : Named) {
    if (limits.Name == name) return limits;
  }
  return std::nullopt;
}

std::string DeliveryNames() {
  std::string names;
  for (std::size_t i = 0; i < Named.size(); ++i) {
    if (i > 0) names += i + 1 == Named.size() ? " or " : ", ";
    names += Named[i].Name;
  }
  return names;
}

DeliveryVerdict JudgeDelivery(const DeliveryLimits& limits, const LoudnessReading& loudness,
                              const std::string& truncation) {
  DeliveryVerdict verdict;
  if (!loudness.IntegratedLufs) {
    verdict.Reasons.push_back("integrated loudness undefined: silent, or shorter than 400 ms");
  } else {
    const double integrated = Shown(*loudness.IntegratedLufs);
    const double difference = Shown(integrated - limits.TargetLufs);
    verdict.DifferenceLu = difference;
    if (std::fabs(difference) > limits.ToleranceLu) {
      verdict.Reasons.push_back("integrated " + Figure(integrated) + " LUFS: " + Plain(difference) +
                                " LU " + (difference > 0.0 ? "loud" : "quiet"));
    }
  }
  if (loudness.TruePeakDbtp && Shown(*loudness.TruePeakDbtp) > limits.MaxTruePeakDbtp) {
    verdict.Reasons.push_back("true peak " + Figure(*loudness.TruePeakDbtp) + " dBTP above " +
                              Figure(limits.MaxTruePeakDbtp));
  }
  if (limits.MaxRangeLu && loudness.RangeLu && Shown(*loudness.RangeLu) > *limits.MaxRangeLu) {
    verdict.Reasons.push_back("loudness range " + Plain(*loudness.RangeLu) + " LU above " +
                              Plain(*limits.MaxRangeLu));
  }
  if (limits.MaxShortTermLufs && loudness.MaxShortTermLufs &&
      Shown(*loudness.MaxShortTermLufs) > *limits.MaxShortTermLufs) {
    verdict.Reasons.push_back("highest short-term " + Figure(*loudness.MaxShortTermLufs) +
                              " LUFS above " + Figure(*limits.MaxShortTermLufs));
  }
  if (!truncation.empty()) verdict.Reasons.push_back(truncation);
  verdict.Passed = verdict.Reasons.empty();
  return verdict;
}

}  // namespace ppm
