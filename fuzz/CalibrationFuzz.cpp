// Calibration texts of every shape, typed under the separators the meter meets. The input's first
// byte picks the separator, the rest is the text. For every text: the reading is the nearest
// double of what the text spells, or a failure that reads as 0; the same text written with the
// other separator reads the same; the headroom beside a reading shows fifteen significant digits
// in the notation the dialog uses; the divisor follows the scale law and never leaves 32 bits.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "core/Calibration.h"
#include "fuzz/PropertyCheck.h"

namespace ppm {
namespace {

using fuzz::PropertyFailed;
using fuzz::Require;

// Most locales' two separators, and one of more than one byte (U+066B, Arabic).
constexpr std::string_view Separators[] = {".", ",", "\xD9\xAB"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view text) {
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool SameReading(const CalibrationReading& a, const CalibrationReading& b) {
  return a.Ok == b.Ok &&
         std::bit_cast<std::uint64_t>(a.Value) == std::bit_cast<std::uint64_t>(b.Value);
}

// The calibration grammar read a second way: blanks around, a sign, digits with at most one
// separator, then an exponent. The exponent's digits after its leading zeros are read while what
// is read stays below 500, so three always fit, a fourth only behind three below 500, and a digit
// left over fails the text. The value is the C library's strtod of the same digits (this program
// never leaves the "C" locale), which is also correctly rounded; beyond the double range it fails.
std::optional<double> ReferenceReading(std::string_view text, std::string_view separator) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view rest = text.substr(first, text.find_last_not_of(' ') + 1 - first);

  const auto takeDigits = [&rest] {
    std::size_t count = 0;
    while (count < rest.size() && IsDigit(rest[count])) ++count;
    const std::string_view digits = rest.substr(0, count);
    rest.remove_prefix(count);
    return digits;
  };
  const auto takeMinus = [&rest] {
    if (rest.empty() || (rest[0] != '+' && rest[0] != '-')) return false;
    const bool minus = rest[0] == '-';
    rest.remove_prefix(1);
    return minus;
  };

  const bool negative = takeMinus();
  const std::string_view whole = takeDigits();
  std::string_view fraction;
  const bool hasSeparator = !separator.empty() && rest.starts_with(separator);
  if (hasSeparator) {
    rest.remove_prefix(separator.size());
    fraction = takeDigits();
  }
  if (whole.empty() && !hasSeparator) return std::nullopt;

  bool negativeExponent = false;
  std::string_view exponent;
  if (!rest.empty() && (rest[0] == 'e' || rest[0] == 'E')) {
    rest.remove_prefix(1);
    negativeExponent = takeMinus();
    exponent = takeDigits();
  }
  if (!rest.empty()) return std::nullopt;
  exponent.remove_prefix(std::min(exponent.find_first_not_of('0'), exponent.size()));
  if (exponent.size() > 4) return std::nullopt;
  if (exponent.size() == 4 && std::stoi(std::string(exponent.substr(0, 3))) >= 500) {
    return std::nullopt;
  }

  std::string spelled = negative ? "-" : "";
  spelled += whole.empty() ? std::string_view("0") : whole;
  spelled += '.';
  spelled += fraction;
  spelled += negativeExponent ? "e-" : "e";
  spelled += exponent.empty() ? std::string_view("0") : exponent;
  char* end = nullptr;
  const double value = std::strtod(spelled.c_str(), &end);
  Require(end == spelled.c_str() + spelled.size(), "the reference spells a number strtod reads");
  if (std::isinf(value)) return std::nullopt;
  return value;
}

std::string Replaced(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos;
       hit = text.find(from, pos)) {
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// A non-zero number as its sign, its significant digits without a leading or trailing zero, and
// Point, the power of ten just left of the first digit: |v| = 0.d1d2d3... x 10^Point.
struct Decimal {
  bool Negative = false;
  std::string Digits;
  int Point = 0;
  bool operator==(const Decimal&) const = default;
};

void TrimZeros(Decimal& d) {
  const std::size_t leading = std::min(d.Digits.find_first_not_of('0'), d.Digits.size());
  d.Digits.erase(0, leading);
  d.Point -= static_cast<int>(leading);
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// What the headroom must show for v: v to fifteen significant digits, a half at the sixteenth
// going away from zero. The digits are the C library's exact expansion of the double (800 digits
// after the first hold any double's whole expansion), rounded by hand.
Decimal ExpectedHeadroom(double v) {
  char exact[1024];
  std::snprintf(exact, sizeof exact, "%.800e", std::fabs(v));
  const std::string_view written(exact);
  const std::size_t ePos = written.find('e');
  const std::string digits = exact[0] + std::string(written.substr(2, ePos - 2));
  Decimal d{v < 0, digits.substr(0, 15), std::atoi(exact + ePos + 1) + 1};
  if (digits[15] >= '5') {
    int k = 14;
    while (k >= 0 && d.Digits[static_cast<std::size_t>(k)] == '9') {
      d.Digits[static_cast<std::size_t>(k--)] = '0';
    }
    if (k >= 0) {
      ++d.Digits[static_cast<std::size_t>(k)];
    } else {
      d.Digits.insert(0, "1");
      ++d.Point;
    }
  }
  TrimZeros(d);
  return d;
}

// Reads the headroom text strictly: a sign for a negative headroom, then either plain digits
// with at most one separator (no leading zero but a lone one, no trailing zero after the
// separator), or one digit 1-9, its fraction and "E" with a signed exponent that has no leading
// zero; then " dB". Plain notation is kept for 10^-4 <= |v| < 10^15, the other beyond.
Decimal ReadHeadroom(std::string_view text, std::string_view separator) {
  Require(text.ends_with(" dB"), "the headroom ends with \" dB\"");
  std::string_view body = text.substr(0, text.size() - 3);
  Decimal d;
  if (body.starts_with('-')) {
    d.Negative = true;
    body.remove_prefix(1);
  }
  const std::size_t ePos = body.find('E');
  const bool scientific = ePos != std::string_view::npos;
  int exponent = 0;
  if (scientific) {
    std::string_view power = body.substr(ePos + 1);
    body = body.substr(0, ePos);
    const bool negativePower = power.starts_with('-');
    if (negativePower) power.remove_prefix(1);
    Require(!power.empty() && AllDigits(power) && power[0] != '0' && power.size() <= 3,
            "the headroom's exponent is a signed number without a leading zero");
    exponent = std::atoi(std::string(power).c_str()) * (negativePower ? -1 : 1);
  }
  const std::size_t sepPos = body.find(separator);
  const std::string_view whole = body.substr(0, sepPos);
  const std::string_view fraction = sepPos == std::string_view::npos
                                        ? std::string_view()
                                        : body.substr(sepPos + separator.size());
  Require(!whole.empty() && AllDigits(whole) && AllDigits(fraction),
          "the headroom is digits with at most one separator");
  Require(sepPos == std::string_view::npos || (!fraction.empty() && fraction.back() != '0'),
          "a separator in the headroom is followed by digits that do not end in 0");
  Require(whole == "0" || whole[0] != '0', "the headroom has no leading zero");
  if (scientific) {
    Require(whole.size() == 1 && whole[0] != '0', "the headroom's mantissa is one digit 1-9");
  }
  d.Digits = std::string(whole) + std::string(fraction);
  d.Point = static_cast<int>(whole.size()) + exponent;
  TrimZeros(d);
  Require(!d.Digits.empty(), "a headroom of 0 is written \"0 dB\"");
  Require(d.Digits.size() <= 15, "the headroom has at most fifteen significant digits");
  Require(scientific == (d.Point < -3 || d.Point > 15),
          "the headroom is plain from 10^-4 up to 10^15 and scientific beyond");
  return d;
}

void CheckHeadroom(double value, std::string_view separator) {
  const std::string text = HeadroomText(value, separator);
  Require(text == HeadroomText(value, separator), "the headroom text is the same every time");
  const double v = -8.0 - value;
  if (v == 0.0) {
    Require(text == "0 dB", "no headroom reads \"0 dB\"");
    return;
  }
  if (!(ReadHeadroom(text, separator) == ExpectedHeadroom(v))) {
    PropertyFailed("the headroom " + text + " is -8 - value to fifteen digits");
  }
  // The headroom reads back as a calibration-style number in the same locale.
  const CalibrationReading back = ParseCalibration(text.substr(0, text.size() - 3), separator);
  Require(back.Ok && std::fabs(back.Value - v) <= 1e-14 * std::fabs(v),
          "the headroom's number reads back within its fifteen digits");
}

// 10 x 10^((value + 14) / 20) to the nearest integer, held within [1, 2^31 - 1], worked in long
// double; where that lies within a hair of a half, either neighbour is right.
void CheckDivisor(double value) {
  const CalibrationDivisor divisor = ComputeCalibrationDivisor(value);
  Require(divisor == ComputeCalibrationDivisor(value), "the divisor is the same every time");
  Require(divisor >= 1, "the divisor is at least 1");

  const long double y = std::pow(10.0L, (static_cast<long double>(value) + 34.0L) / 20.0L);
  const auto held = [](long double n) {
    constexpr long double Largest = std::numeric_limits<CalibrationDivisor>::max();
    return static_cast<CalibrationDivisor>(n < 1.0L ? 1.0L : n > Largest ? Largest : n);
  };
  const long double below = std::floor(y);
  const CalibrationDivisor down = held(below);
  const CalibrationDivisor up = held(below + 1.0L);
  const long double fromHalf = std::fabs(y - below - 0.5L);
  if (fromHalf > 1e-12L * y + 1e-12L) {
    Require(divisor == (y - below < 0.5L ? down : up), "the divisor follows the scale law");
  } else {
    Require(divisor == down || divisor == up, "the divisor follows the scale law at a half");
  }

  const double louder = std::nextafter(value, std::numeric_limits<double>::infinity());
  Require(ComputeCalibrationDivisor(louder) >= divisor,
          "a higher calibration never gives a smaller divisor");
}

}  // namespace
}  // namespace ppm

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ppm;
  if (size == 0) return 0;
  const std::string_view separator = Separators[data[0] % std::size(Separators)];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const CalibrationReading reading = ParseCalibration(text, separator);
  fuzz::Require(SameReading(reading, ParseCalibration(text, separator)),
                "the same text reads the same every time");
  fuzz::Require(reading.Ok || reading.Value == 0.0, "a text that does not parse reads as 0");
  fuzz::Require(!reading.Ok || std::isfinite(reading.Value), "a reading is finite");

  const std::optional<double> expected = ReferenceReading(text, separator);
  fuzz::Require(reading.Ok == expected.has_value(),
                "the text parses exactly when it is a calibration number within the double range");
  fuzz::Require(!reading.Ok || reading.Value == *expected,
                "the reading is the nearest double of the number the text spells");

  const std::string_view other = separator == "." ? "," : ".";
  if (text.find(other) == std::string_view::npos) {
    fuzz::Require(SameReading(reading, ParseCalibration(Replaced(text, separator, other), other)),
                  "the text written with the other separator reads the same under it");
  }

  if (reading.Ok) CheckHeadroom(reading.Value, separator);
  CheckDivisor(reading.Value);
  return 0;
}
