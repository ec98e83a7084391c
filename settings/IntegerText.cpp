#include "settings/IntegerText.h"

namespace ppm {

namespace {

int DigitValue(char c, int base) {
  int value = base;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

bool StartsHex(std::string_view text, std::size_t& prefixLength) {
  if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
    prefixLength = 1;
    return true;
  }
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    prefixLength = 2;
    return true;
  }
  return false;
}

}  // namespace

std::optional<std::int32_t> ParseIntegerText(std::string_view text) {
  std::size_t pos = text.find_first_not_of(' ');
  if (pos == std::string_view::npos) {
    return std::nullopt;
  }
  text.remove_prefix(pos);
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  std::size_t prefixLength = 0;
  if (StartsHex(text, prefixLength)) {
    base = 16;
    text.remove_prefix(prefixLength);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  // The magnitude is held in 64 bits and stopped just past 2^31, the largest a sign allows.
  constexpr std::int64_t LimitMagnitude = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    const int digit = DigitValue(c, base);
    if (digit < 0) {
      return std::nullopt;
    }
    magnitude = magnitude * base + digit;
    if (magnitude > LimitMagnitude) {
      return std::nullopt;
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::int32_t IntegerFromText(const std::string& text) {
  const std::optional<std::int32_t> value = ParseIntegerText(text);
  if (!value) {
    throw ConversionError("'" + text + "' is not a valid integer value.");
  }
  return *value;
}

}  // namespace ppm
