#include "meter/PeakReadout.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace ppm {

namespace {

// The widest reading either way, so that every text fits the readout's area.
constexpr double ShownLimitDb = 99.9;
const char* const NoSoundText = "\xE2\x80\x93";  // an en dash

}  // namespace

void PeakReadout::Reset() {
  Left = 0.0;
  Right = 0.0;
}

bool PeakReadout::Take(double peakLeft, double peakRight) {
  // Written so that a NaN, which no detector should give, is never taken.
  const bool rose = peakLeft > Left || peakRight > Right;
  if (peakLeft > Left) Left = peakLeft;
  if (peakRight > Right) Right = peakRight;
  return rose;
}

std::string PeakReadout::Text(double level, std::string_view decimalSeparator) {
  if (!(level > 0.0)) return NoSoundText;
  const double db = std::clamp(20.0 * std::log10(level), -ShownLimitDb, ShownLimitDb);
  // to_chars writes without the C library's locale: the separator is put in below.
  std::array<char, 16> digits{};
  const auto written =
      std::to_chars(digits.data(), digits.data() + digits.size(), db, std::chars_format::fixed, 1);
  std::string text = db > 0.0 ? "+" : "";
  for (const char* c = digits.data(); c != written.ptr; ++c) {
    if (*c == '.') {
      text += decimalSeparator;
    } else {
      text += *c;
    }
  }
  return text;
}

}  // namespace ppm
