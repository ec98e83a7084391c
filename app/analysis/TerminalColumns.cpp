#include "app/analysis/TerminalColumns.h"

#include <algorithm>

namespace ppm {

std::size_t TerminalColumns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string PaddedLeft(std::string text, std::size_t width) {
  const std::size_t columns = TerminalColumns(text);
  if (columns < width) text.insert(0, width - columns, ' ');
  return text;
}

std::string PaddedRight(std::string text, std::size_t width) {
  const std::size_t columns = TerminalColumns(text);
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

}  // namespace ppm
