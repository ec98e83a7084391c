#pragma once
// The size field's text as a signed 32-bit integer: leading blanks, an optional sign, then
// decimal digits or hexadecimal digits after "$", "x" or "0x" (either case), and nothing else.
// No range check beyond 32 bits: a typed "50" or "2000" is a size like any other.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ppm {

// A text that is no integer; what() is the message of the default error box.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::optional<std::int32_t> ParseIntegerText(std::string_view text);

// Throws ConversionError("'<text>' is not a valid integer value.") when the text is no integer.
std::int32_t IntegerFromText(const std::string& text);

}  // namespace ppm
