#pragma once
// The reports' tables for a terminal: a text's width in columns and the text padded to a width.

#include <cstddef>
#include <string>
#include <string_view>

namespace ppm {

// The columns a text takes in a terminal: one for each character of its UTF-8, so that a dash
// (three bytes) takes one, as a digit does.
std::size_t TerminalColumns(std::string_view text);
// The text with blanks before it (PaddedLeft) or after it (PaddedRight) to width columns; a
// wider one as it is.
std::string PaddedLeft(std::string text, std::size_t width);
std::string PaddedRight(std::string text, std::size_t width);

}  // namespace ppm
