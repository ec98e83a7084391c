#include "core/FigureText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <span>

namespace ppm {

namespace {

// The widest figure either way on the meter's face, so that every text fits its slot.
constexpr double ScreenLimit = 99.9;

// The digits of |value| rounded to `decimals` places, with a full stop: the one rounding of
// every figure. value is finite.
std::string RoundedDigits(double value, int decimals) {
  // The largest double has 309 digits before the point. Up to MostDecimals places the digits are
  // written on the stack: a figure of the meter's few digits then fits the string's own storage,
  // and the loudness strip's ten a second take nothing from the heap.
  constexpr int MostDecimals = 40;
  constexpr int WholeDigits = std::numeric_limits<double>::max_exponent10 + 4;
  const int places = std::max(decimals, 0);
  std::array<char, WholeDigits + MostDecimals> onStack;
  std::string onHeap;
  std::span<char> digits(onStack);
  if (places > MostDecimals) {
    onHeap.resize(static_cast<std::size_t>(WholeDigits + places));
    digits = std::span<char>(onHeap);
  }
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(),
                                     std::fabs(value), std::chars_format::fixed, places);
  return std::string(digits.data(), written.ptr);
}

bool ShowsAsZero(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
}

std::string Written(double value, int decimals, const FigureStyle& style, bool isSigned) {
  if (std::isnan(value)) return std::string(style.Undefined);
  if (!isSigned) value = std::max(value, 0.0);
  const double held = std::clamp(value, -style.HeldWithin, style.HeldWithin);
  std::string text;
  std::string digits = std::isinf(held) ? "inf" : RoundedDigits(held, decimals);
  if (isSigned && !ShowsAsZero(digits)) {
    if (held < 0.0) {
      text += style.Minus;
    } else if (style.PlusAboveZero) {
      text += '+';
    }
  }
  for (const char c : digits) {
    if (c == '.') {
      text += style.DecimalSeparator;
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace

FigureStyle ScreenFigures(std::string_view decimalSeparator) {
  return FigureStyle{decimalSeparator, ScreenMinus, true, FigureDash, ScreenLimit};
}

std::string FigureText(std::optional<double> value, int decimals, const FigureStyle& style) {
  if (!value) return std::string(style.Undefined);
  return Written(*value, decimals, style, true);
}

std::string UnsignedFigureText(std::optional<double> value, int decimals,
                               const FigureStyle& style) {
  if (!value) return std::string(style.Undefined);
  return Written(*value, decimals, style, false);
}

double ShownFigure(double value, int decimals, const FigureStyle& style) {
  if (std::isnan(value)) return value;
  const double held = std::clamp(value, -style.HeldWithin, style.HeldWithin);
  if (std::isinf(held)) return held;
  const std::string digits = RoundedDigits(held, decimals);
  double shown = 0.0;
  std::from_chars(digits.data(), digits.data() + digits.size(), shown);
  return held < 0.0 ? -shown : shown;
}

}  // namespace ppm
