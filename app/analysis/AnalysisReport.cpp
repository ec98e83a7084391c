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

// Which of the file's channels the loudness measured.
std::string LoudnessChannels(std::int32_t channels) {
  if (channels == 1) return "the one channel, as mono";
  if (channels == 2) return "both channels";
  return "channels 1 and 2 of " + std::to_string(channels);
}

// The loudness block under the dials: a title, then a line per figure; "none" where the standard
// leaves a figure undefined.
std::string LoudnessTable(const AnalysisResult& result) {
  const LoudnessReading& loudness = result.Loudness;
  const auto line = [](std::string_view label, const std::optional<double>& value,
                       std::string_view unit) {
    return PaddedRight(std::string(label), 20) +
           (value ? PaddedLeft(Fixed(*value, 1), 6) + " " + std::string(unit)
                  : PaddedLeft("none", 6)) +
           "\n";
  };
  return "Loudness (EBU R 128), " + LoudnessChannels(result.Channels) + "\n" +
         line("Integrated", loudness.IntegratedLufs, "LUFS") +
         line("Range", loudness.RangeLu, "LU") +
         line("Highest momentary", loudness.MaxMomentaryLufs, "LUFS") +
         line("Highest short-term", loudness.MaxShortTermLufs, "LUFS") +
         line("True peak", loudness.TruePeakDbtp, "dBTP");
}

std::string LoudnessJson(const LoudnessReading& loudness) {
  return "{\"integrated_lufs\": " + JsonNumber(loudness.IntegratedLufs, 2) +
         ", \"range_lu\": " + JsonNumber(loudness.RangeLu, 2) +
         ", \"momentary_max_lufs\": " + JsonNumber(loudness.MaxMomentaryLufs, 2) +
         ", \"short_term_max_lufs\": " + JsonNumber(loudness.MaxShortTermLufs, 2) +
         ", \"true_peak_dbtp\": " + JsonNumber(loudness.TruePeakDbtp, 2) + "}";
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
  return report + "\n" + LoudnessTable(result);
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
  return json + "], \"loudness\": " + LoudnessJson(result.Loudness) + "}\n";
}

std::string TraceHeader() {
  return "time_s,reading_a_db,reading_b_db,lamp_a,lamp_b,momentary_lufs,short_term_lufs\n";
}

std::string TraceLine(const TraceRow& row, double calibrationDb) {
  const auto reading = [calibrationDb](double level) {
    const std::optional<double> decibels = DecibelsOverMark4(level, calibrationDb);
    return decibels ? Fixed(*decibels, 2) : std::string("-inf");
  };
  // A loudness window left undefined is an empty field.
  const auto loudness = [](const std::optional<double>& lufs) {
    return lufs ? Fixed(*lufs, 2) : std::string();
  };
  return Fixed(row.Seconds, 4) + "," + reading(row.LevelA) + "," + reading(row.LevelB) + "," +
         (row.LampA ? "1" : "0") + "," + (row.LampB ? "1" : "0") + "," +
         loudness(row.MomentaryLufs) + "," + loudness(row.ShortTermLufs) + "\n";
}

}  // namespace ppm
