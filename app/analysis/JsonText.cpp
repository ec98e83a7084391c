#include "app/analysis/JsonText.h"

#include <cmath>

#include "core/FigureText.h"

namespace ppm {

// A number in JSON, which has neither NaN nor infinity: null for a figure that is not there and
// for one no number can state (an infinite true peak of a float file's infinite sample).
std::string JsonNumber(const std::optional<double>& value, int decimals) {
  constexpr FigureStyle Json = [] {
    FigureStyle style = MachineFigures;
    style.Undefined = "null";
    return style;
  }();
  return FigureText(value && std::isfinite(*value) ? value : std::nullopt, decimals, Json);
}

// A field of the trace's CSV: empty where the figure is undefined (a loudness window not yet
// filled).
std::string CsvNumber(const std::optional<double>& value, int decimals) {
  return FigureText(value, decimals, MachineFigures);
}

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char Hex[] = "0123456789abcdef";
          quoted += "\\u00";
          quoted += Hex[(c >> 4) & 0xF];
          quoted += Hex[c & 0xF];
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace ppm
