#pragma once
// Figures and texts as the analysis's JSON and CSV write them, with a full stop whatever the
// locale.

#include <optional>
#include <string>
#include <string_view>

namespace ppm {

// A number to decimals places; null for a figure that is not there or no number can state.
std::string JsonNumber(const std::optional<double>& value, int decimals);
// A string, quoted, with its quotes, backslashes and control characters escaped.
std::string JsonString(std::string_view text);
// A number as a CSV field: empty where the figure is undefined.
std::string CsvNumber(const std::optional<double>& value, int decimals);

}  // namespace ppm
