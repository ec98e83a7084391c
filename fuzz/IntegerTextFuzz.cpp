// The size field's text, any bytes at all. The conversion must take exactly the texts of its
// grammar (leading blanks, a sign, decimal digits or hexadecimal ones after "$", "x" or "0x" in
// either case, nothing after) within 32 bits, give their value, and agree with the throwing form
// that the dialog calls; every value it gives is read back from its own spellings.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/PropertyCheck.h"
#include "settings/IntegerText.h"

namespace ppm {
namespace {

using fuzz::Require;

constexpr std::string_view DecimalDigits = "0123456789";
constexpr std::string_view HexDigits = "0123456789abcdefABCDEF";

// The grammar checked piece by piece, the value from the C library's strtoll.
std::optional<std::int32_t> ReferenceInteger(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  std::string_view digits = text.substr(pos);
  int base = 10;
  for (const std::string_view prefix : {"$", "x", "X", "0x", "0X"}) {
    if (digits.starts_with(prefix)) {
      digits.remove_prefix(prefix.size());
      base = 16;
      break;
    }
  }
  const std::string_view allowed = base == 16 ? HexDigits : DecimalDigits;
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string spelled(digits);
  errno = 0;
  const long long magnitude = std::strtoll(spelled.c_str(), nullptr, base);
  if (errno == ERANGE) return std::nullopt;
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Reads the text through the throwing form: the value, or nothing when it threw the conversion
// error with the text in its message (up to a zero byte, where the message's C string ends).
std::optional<std::int32_t> ThroughIntegerFromText(const std::string& text) {
  try {
    return IntegerFromText(text);
  } catch (const ConversionError& error) {
    const std::string message = "'" + text + "' is not a valid integer value.";
    Require(std::strcmp(error.what(), message.c_str()) == 0,
            "the conversion error quotes the text in its message");
    return std::nullopt;
  } catch (...) {
    fuzz::PropertyFailed("IntegerFromText throws nothing but ConversionError");
  }
}

// The value's own spellings: decimal as std::to_string writes it, and hexadecimal behind every
// prefix, with a sign and blanks in front.
void CheckSpellingsOf(std::int32_t value) {
  Require(ParseIntegerText(std::to_string(value)) == value,
          "a value reads back from its decimal spelling");
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", magnitude);
  for (const char* prefix : {"$", "x", "X", "0x", "0X"}) {
    const std::string spelled = std::string("  ") + (value < 0 ? "-" : "+") + prefix + hex;
    Require(ParseIntegerText(spelled) == value,
            "a value reads back from its hexadecimal spelling behind any prefix");
  }
}

}  // namespace
}  // namespace ppm

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ppm;
  const std::string text(reinterpret_cast<const char*>(data), size);

  const std::optional<std::int32_t> value = ParseIntegerText(text);
  fuzz::Require(value == ParseIntegerText(text), "the same text converts the same every time");
  fuzz::Require(value == ThroughIntegerFromText(text),
                "IntegerFromText gives the value, and throws exactly when there is none");
  fuzz::Require(value == ReferenceInteger(text),
                "the text converts exactly when it is an integer of the grammar within 32 bits");

  fuzz::Require(ParseIntegerText("   " + text) == value, "blanks in front change nothing");
  fuzz::Require(!ParseIntegerText(text + " "), "nothing may follow the digits, not even a blank");
  if (value) CheckSpellingsOf(*value);
  return 0;
}
