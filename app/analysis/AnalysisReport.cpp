#include "app/analysis/AnalysisReport.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/analysis/AnalysisRequest.h"
#include "app/analysis/ReadingScale.h"

namespace ppm {

namespace {

// value with `decimals` places and a full stop; a value that rounds to 0 is written without a
// sign. plus puts a '+' before a positive value.
std::string Fixed(double value, int decimals, bool plus = false) {
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(value * scale) / scale;
  if (rounded == 0.0) rounded = 0.0;
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), rounded,
                                          std::chars_format::fixed, decimals);
  std::string written(text.data(), error == std::errc() ? end : text.data());
  if (plus && rounded > 0.0) written.insert(0, 1, '+');
  return written;
}

// The shortest text that reads back as value.
std::string Shortest(double value) {
  std::array<char, 64> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  return std::string(text.data(), error == std::errc() ? end : text.data());
}

// A peak (1.0 full scale) in dB; nothing for silence.
std::optional<double> PeakDecibels(double peak) {
  if (!(peak > 0.0)) return std::nullopt;
  return 20.0 * std::log10(peak);
}

std::string JsonNumber(const std::optional<double>& value, int decimals) {
  return value ? Fixed(*value, decimals) : std::string("null");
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

std::string_view DialName(DialMode mode, std::size_t dial) {
  return dial == 0 ? LeftDialName(mode) : RightDialName(mode);
}

std::string PaddedLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string PaddedRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

constexpr std::string_view Silent = "silent";

std::string PeakCell(double peak, std::string_view unit) {
  const std::optional<double> decibels = PeakDecibels(peak);
  return decibels ? Fixed(*decibels, 1, true) + " " + std::string(unit) : std::string(Silent);
}

std::string ReadingCell(double level, double calibrationDb) {
  const std::optional<double> decibels = DecibelsOverMark4(level, calibrationDb);
  if (!decibels) return std::string(Silent);
  return Fixed(*decibels, 1, true) + " dB  mark " + Fixed(MarkNumber(*decibels), 1);
}

}  // namespace

std::string TableReport(const AnalysisSettings& settings, const AnalysisResult& result) {
  const double seconds =
      static_cast<double>(result.Frames) / static_cast<double>(result.FramesPerSecond);
  std::string report;
  report += "File         " + settings.File + "\n";
  report += "Sound        " + std::to_string(result.FramesPerSecond) + " Hz, " +
            std::to_string(result.Channels) +
            (result.Channels == 1 ? " channel, " : " channels, ") + Fixed(seconds, 3) + " s\n";
  report += "Ballistics   " + std::string(BallisticsName(settings.Needles)) +
            (result.MeteredCopy ? " (on a 48 kHz copy)" : "") + "\n";
  report += "Mark 4       " + Fixed(settings.CalibrationDb, 1, true) + " dBFS\n";
  report += "Over lamps   " +
            std::string(settings.Lamps == OverLamps::TruePeak ? "true peak" : "sample peak") +
            "\n\n";
  // Columns: dial, sample peak, true peak, highest reading, overs.
  constexpr std::array<std::size_t, 5> Widths{6, 12, 12, 21, 7};
  report += PaddedRight("Dial", Widths[0]) + PaddedLeft("Sample peak", Widths[1]) +
            PaddedLeft("True peak", Widths[2]) + PaddedLeft("Highest reading", Widths[3]) +
            PaddedLeft("Overs", Widths[4]) + "\n";
  for (std::size_t dial = 0; dial < result.Dials.size(); ++dial) {
    const DialSummary& summary = result.Dials[dial];
    report += PaddedRight(std::string(DialName(settings.Dials, dial)), Widths[0]) +
              PaddedLeft(PeakCell(summary.SamplePeak, "dBFS"), Widths[1]) +
              PaddedLeft(PeakCell(summary.TruePeak, "dBTP"), Widths[2]) +
              PaddedLeft(ReadingCell(summary.HighestLevel, settings.CalibrationDb), Widths[3]) +
              PaddedLeft(std::to_string(summary.Overs), Widths[4]) + "\n";
  }
  return report;
}

std::string JsonReport(const AnalysisSettings& settings, const AnalysisResult& result) {
  std::string json = "{\"file\": " + JsonString(settings.File) +
                     ", \"rate\": " + std::to_string(result.FramesPerSecond) +
                     ", \"frames\": " + std::to_string(result.Frames) +
                     ", \"ballistics\": " + JsonString(BallisticsName(settings.Needles)) +
                     ", \"calibration_db\": " + Shortest(settings.CalibrationDb) +
                     ", \"lamps\": " + JsonString(LampsName(settings.Lamps)) + ", \"dials\": [";
  for (std::size_t dial = 0; dial < result.Dials.size(); ++dial) {
    const DialSummary& summary = result.Dials[dial];
    const std::optional<double> reading =
        DecibelsOverMark4(summary.HighestLevel, settings.CalibrationDb);
    const std::optional<double> mark =
        reading ? std::optional<double>(MarkNumber(*reading)) : std::nullopt;
    if (dial > 0) json += ", ";
    json += "{\"name\": " + JsonString(DialName(settings.Dials, dial)) +
            ", \"sample_peak_dbfs\": " + JsonNumber(PeakDecibels(summary.SamplePeak), 2) +
            ", \"true_peak_dbtp\": " + JsonNumber(PeakDecibels(summary.TruePeak), 2) +
            ", \"ppm_max_db\": " + JsonNumber(reading, 2) +
            ", \"ppm_max_mark\": " + JsonNumber(mark, 1) +
            ", \"overs\": " + std::to_string(summary.Overs) + "}";
  }
  return json + "]}\n";
}

std::string TraceHeader() { return "time_s,reading_a_db,reading_b_db,lamp_a,lamp_b\n"; }

std::string TraceLine(const TraceRow& row, double calibrationDb) {
  const auto reading = [calibrationDb](double level) {
    const std::optional<double> decibels = DecibelsOverMark4(level, calibrationDb);
    return decibels ? Fixed(*decibels, 2) : std::string("-inf");
  };
  return Fixed(row.Seconds, 4) + "," + reading(row.LevelA) + "," + reading(row.LevelB) + "," +
         (row.LampA ? "1" : "0") + "," + (row.LampB ? "1" : "0") + "\n";
}

}  // namespace ppm
