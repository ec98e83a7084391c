#include "meter/LoudnessFigures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace ppm {

namespace {

// The widest figure either way, so that every text fits its slot.
constexpr double ShownLimit = 99.9;
const char* const MinusSign = "\xE2\x88\x92";
const char* const NoFigureText = "\xE2\x80\x93";  // an en dash

// value to one decimal, as shown: "23.4" for 23.44 and -23.44 alike, with the separator; and
// whether it shows as zero.
std::string Magnitude(double value, std::string_view decimalSeparator, bool& zero) {
  // to_chars writes without the C library's locale: the separator is put in below.
  std::array<char, 16> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                     std::fabs(value), std::chars_format::fixed, 1);
  std::string text;
  zero = true;
  for (const char* c = digits.data(); c != written.ptr; ++c) {
    if (*c == '.') {
      text += decimalSeparator;
    } else {
      if (*c != '0') zero = false;
      text += *c;
    }
  }
  return text;
}

// The value as shown, one decimal, rounded exactly as its text is: what a person compares.
double Shown(double value) {
  std::array<char, 16> digits{};
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(),
                    std::clamp(value, -ShownLimit, ShownLimit), std::chars_format::fixed, 1);
  double shown = 0.0;
  std::from_chars(digits.data(), written.ptr, shown);
  return shown;
}

}  // namespace

std::string SignedFigure(std::optional<double> value, std::string_view decimalSeparator) {
  if (!value || std::isnan(*value)) return NoFigureText;
  const double held = std::clamp(*value, -ShownLimit, ShownLimit);
  bool zero = true;
  const std::string magnitude = Magnitude(held, decimalSeparator, zero);
  if (zero) return magnitude;
  return (held < 0.0 ? MinusSign : "+") + magnitude;
}

std::string RangeFigure(std::optional<double> lu, std::string_view decimalSeparator) {
  if (!lu || std::isnan(*lu)) return NoFigureText;
  bool zero = true;
  return Magnitude(std::clamp(*lu, 0.0, ShownLimit), decimalSeparator, zero);
}

std::string DifferenceFigure(std::optional<double> lufs, std::int32_t targetLufs,
                             std::string_view decimalSeparator) {
  if (!lufs || std::isnan(*lufs)) return {};
  // From the integrated value as shown, so that the two figures side by side always agree.
  return SignedFigure(Shown(*lufs) - targetLufs, decimalSeparator);
}

TargetZone ZoneOf(std::optional<double> lufs, std::int32_t targetLufs) {
  if (!lufs || std::isnan(*lufs)) return TargetZone::Unknown;
  // Tenths of an LU, so that the edge of the tolerance is no matter of binary fractions.
  const long tenths = std::lround(Shown(*lufs) * 10.0) - 10L * targetLufs;
  if (tenths > 10) return TargetZone::Above;
  if (tenths < -10) return TargetZone::Below;
  return TargetZone::Within;
}

}  // namespace ppm
