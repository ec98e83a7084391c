#include "app/analysis/AnalysisReport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/analysis/AnalysisRequest.h"
#include "app/analysis/JsonText.h"
#include "app/analysis/ReadingScale.h"
#include "core/Faces.h"
#include "core/MeterKind.h"
#include "core/FigureText.h"

namespace ppm {

namespace {

// The shortest text that reads back as value: the calibration as it was given.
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

std::string_view DialName(DialMode mode, std::size_t dial) {
  return dial == 0 ? LeftDialName(mode) : RightDialName(mode);
}

// The columns a text takes in a terminal: one for each character of its UTF-8, so that a dash
// (three bytes) takes one, as a digit does.
std::size_t Columns(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string PaddedLeft(std::string text, std::size_t width) {
  const std::size_t columns = Columns(text);
  if (columns < width) text.insert(0, width - columns, ' ');
  return text;
}

std::string PaddedRight(std::string text, std::size_t width) {
  const std::size_t columns = Columns(text);
  if (columns < width) text.append(width - columns, ' ');
  return text;
}

// A level with its unit, or the dash alone for a figure that is not there (a silent dial).
std::string LevelCell(const std::optional<double>& decibels, std::string_view unit) {
  if (!decibels) return std::string(FigureDash);
  return FigureText(decibels, PersonDecimals, TerminalFigures) + " " + std::string(unit);
}

// The reading in dB relative to the calibration level, then as the meter's face reads it: the
// BBC's mark number, the other faces' own scale.
std::string ReadingCell(double level, double calibrationDb, const Face& face) {
  const std::optional<double> decibels = DecibelsOverMark4(level, calibrationDb);
  if (!decibels) return std::string(FigureDash);
  if (&face != &BbcFace()) {
    return LevelCell(decibels, "dB") + "  " + FaceReadingText(face, *decibels, TerminalFigures);
  }
  return LevelCell(decibels, "dB") + "  mark " +
         UnsignedFigureText(MarkNumber(*decibels), PersonDecimals, TerminalFigures);
}

const Face& FaceOfAnalysis(const AnalysisSettings& settings) {
  return FaceOf(MeterKindOf(settings.Needles));
}

// Which of the file's channels the loudness and the correlation measured.
std::string ChannelsMeasured(std::int32_t channels) {
  if (channels == 1) return "the one channel, as mono";
  if (channels == 2) return "both channels";
  return "channels 1 and 2 of " + std::to_string(channels);
}

// A line of the blocks under the dials: the label, the figure right-aligned, its unit (if it has
// one) unless the figure is the dash.
std::string FigureLine(std::string_view label, const std::string& figure, std::string_view unit) {
  std::string text = PaddedRight(std::string(label), 20) + PaddedLeft(figure, 6);
  if (figure != FigureDash && !unit.empty()) {
    text += ' ';
    text += unit;
  }
  return text + '\n';
}

// The loudness block under the dials: a title, then a line per figure; the dash where the
// standard leaves a figure undefined.
std::string LoudnessTable(const AnalysisResult& result) {
  const LoudnessReading& loudness = result.Loudness;
  const auto level = [](const std::optional<double>& value) {
    return FigureText(value, PersonDecimals, TerminalFigures);
  };
  const std::string range = UnsignedFigureText(loudness.RangeLu, PersonDecimals, TerminalFigures);
  return "Loudness (EBU R 128), " + ChannelsMeasured(result.Channels) + "\n" +
         FigureLine("Integrated", level(loudness.IntegratedLufs), "LUFS") +
         FigureLine("Range", range, "LU") +
         FigureLine("Highest momentary", level(loudness.MaxMomentaryLufs), "LUFS") +
         FigureLine("Highest short-term", level(loudness.MaxShortTermLufs), "LUFS") +
         FigureLine("True peak", level(loudness.TruePeakDbtp), "dBTP");
}

// The correlation block under the loudness, for a file of two channels or more: the lowest
// figure, the shares of the time below 0 and -0.5 in per cent, and the longest stretch below 0
// with its start; the dash where the figure was never defined (a silent file).
std::string CorrelationTable(const AnalysisResult& result) {
  const CorrelationSummary& correlation = result.Correlation;
  const auto percent = [](const std::optional<double>& share) {
    return UnsignedFigureText(share ? std::optional<double>(100.0 * *share) : std::nullopt,
                              PersonDecimals, TerminalFigures);
  };
  const auto seconds = [](const std::optional<double>& value) {
    return UnsignedFigureText(value, PersonDecimals, TerminalFigures);
  };
  std::string stretch = "s";
  if (correlation.LongestBelowZeroStartSeconds) {
    stretch += " from " + seconds(correlation.LongestBelowZeroStartSeconds) + " s";
  }
  return "Correlation, " + ChannelsMeasured(result.Channels) + "\n" +
         FigureLine("Lowest", FigureText(correlation.Lowest, PersonDecimals, TerminalFigures), "") +
         FigureLine("Below 0", percent(correlation.ShareBelowZero), "% of the time") +
         FigureLine("Below -0.5", percent(correlation.ShareBelowMinusHalf), "% of the time") +
         FigureLine("Longest below 0", seconds(correlation.LongestBelowZeroSeconds), stretch);
}

std::string LoudnessJson(const LoudnessReading& loudness) {
  return "{\"integrated_lufs\": " + JsonNumber(loudness.IntegratedLufs, 2) +
         ", \"range_lu\": " + JsonNumber(loudness.RangeLu, 2) +
         ", \"momentary_max_lufs\": " + JsonNumber(loudness.MaxMomentaryLufs, 2) +
         ", \"short_term_max_lufs\": " + JsonNumber(loudness.MaxShortTermLufs, 2) +
         ", \"true_peak_dbtp\": " + JsonNumber(loudness.TruePeakDbtp, 2) + "}";
}

std::string CorrelationJson(const CorrelationSummary& correlation) {
  return "{\"lowest\": " + JsonNumber(correlation.Lowest, 2) +
         ", \"share_below_0\": " + JsonNumber(correlation.ShareBelowZero, 2) +
         ", \"share_below_minus_0_5\": " + JsonNumber(correlation.ShareBelowMinusHalf, 2) +
         ", \"longest_below_0_start_s\": " +
         JsonNumber(correlation.LongestBelowZeroStartSeconds, 2) +
         ", \"longest_below_0_s\": " + JsonNumber(correlation.LongestBelowZeroSeconds, 2) + "}";
}

}  // namespace

std::string ChoicesTable(const AnalysisSettings& settings, bool meteredCopy) {
  std::string report;
  const Face& face = FaceOfAnalysis(settings);
  // The BBC meter's table is as it was before there were others: its ballistics name it.
  if (&face != &BbcFace()) {
    report += "Meter        " + std::string(MeterKindCaption(MeterKindOf(settings.Needles))) + "\n";
  }
  report += "Ballistics   " + std::string(BallisticsName(settings.Needles)) +
            (meteredCopy ? " (on a 48 kHz copy)" : "") + "\n";
  // The level that reads the face's alignment mark: the BBC's mark 4, the others' TEST, -9, 0 VU.
  report += std::string(&face == &BbcFace() ? "Mark 4       " : "Alignment    ") +
            LevelCell(settings.CalibrationDb, "dBFS") + "\n";
  report += "Over lamps   " +
            std::string(settings.Lamps == OverLamps::TruePeak ? "true peak" : "sample peak") +
            "\n";
  return report;
}

std::string TableReport(const AnalysisSettings& settings, const AnalysisResult& result) {
  const double seconds =
      static_cast<double>(result.Frames) / static_cast<double>(result.FramesPerSecond);
  std::string report;
  report += "File         " + settings.File + "\n";
  report += "Sound        " + std::to_string(result.FramesPerSecond) + " Hz, " +
            std::to_string(result.Channels) +
            (result.Channels == 1 ? " channel, " : " channels, ") +
            UnsignedFigureText(seconds, 3, TerminalFigures) + " s\n";
  const Face& face = FaceOfAnalysis(settings);
  report += ChoicesTable(settings, result.MeteredCopy) + "\n";
  // Columns: dial, sample peak, true peak, highest reading, overs.
  constexpr std::array<std::size_t, 5> Widths{6, 12, 12, 21, 7};
  report += PaddedRight("Dial", Widths[0]) + PaddedLeft("Sample peak", Widths[1]) +
            PaddedLeft("True peak", Widths[2]) + PaddedLeft("Highest reading", Widths[3]) +
            PaddedLeft("Overs", Widths[4]) + "\n";
  for (std::size_t dial = 0; dial < result.Dials.size(); ++dial) {
    const DialSummary& summary = result.Dials[dial];
    report += PaddedRight(std::string(DialName(settings.Dials, dial)), Widths[0]) +
              PaddedLeft(LevelCell(PeakDecibels(summary.SamplePeak), "dBFS"), Widths[1]) +
              PaddedLeft(LevelCell(PeakDecibels(summary.TruePeak), "dBTP"), Widths[2]) +
              PaddedLeft(ReadingCell(summary.HighestLevel, settings.CalibrationDb, face), Widths[3]) +
              PaddedLeft(std::to_string(summary.Overs), Widths[4]) + "\n";
  }
  report += "\n" + LoudnessTable(result);
  // A mono file's one channel has nothing to correlate with.
  if (result.Channels >= 2) report += "\n" + CorrelationTable(result);
  return report;
}

std::string JsonReport(const AnalysisSettings& settings, const AnalysisResult& result) {
  std::string json = "{\"file\": " + JsonString(settings.File) +
                     ", \"rate\": " + std::to_string(result.FramesPerSecond) +
                     ", \"frames\": " + std::to_string(result.Frames) +
                     ", \"meter\": " + JsonString(MeterKindName(MeterKindOf(settings.Needles))) +
                     ", \"ballistics\": " + JsonString(BallisticsName(settings.Needles)) +
                     ", \"calibration_db\": " + Shortest(settings.CalibrationDb) +
                     ", \"lamps\": " + JsonString(LampsName(settings.Lamps)) + ", \"dials\": [";
  for (std::size_t dial = 0; dial < result.Dials.size(); ++dial) {
    const DialSummary& summary = result.Dials[dial];
    const std::optional<double> reading =
        DecibelsOverMark4(summary.HighestLevel, settings.CalibrationDb);
    const Face& face = FaceOfAnalysis(settings);
    const bool bbc = &face == &BbcFace();
    // The mark number is the BBC face's; every face reads the reading on its own scale too.
    const std::optional<double> mark =
        reading && bbc ? std::optional<double>(MarkNumber(*reading)) : std::nullopt;
    const std::optional<double> onFace =
        reading ? std::optional<double>(FaceReading(face, *reading)) : std::nullopt;
    if (dial > 0) json += ", ";
    json += "{\"name\": " + JsonString(DialName(settings.Dials, dial)) +
            ", \"sample_peak_dbfs\": " + JsonNumber(PeakDecibels(summary.SamplePeak), 2) +
            ", \"true_peak_dbtp\": " + JsonNumber(PeakDecibels(summary.TruePeak), 2) +
            ", \"ppm_max_db\": " + JsonNumber(reading, 2) +
            ", \"ppm_max_mark\": " + JsonNumber(mark, 1) +
            ", \"face_max\": " + JsonNumber(onFace, 2) +
            ", \"overs\": " + std::to_string(summary.Overs) + "}";
  }
  return json + "], \"loudness\": " + LoudnessJson(result.Loudness) +
         ", \"correlation\": " + CorrelationJson(result.Correlation) + "}\n";
}

std::string TraceHeader() {
  return "time_s,reading_a_db,reading_b_db,lamp_a,lamp_b,momentary_lufs,short_term_lufs,face_a,"
         "face_b,correlation\n";
}

std::string TraceLine(const TraceRow& row, double calibrationDb, const Face& face) {
  const auto reading = [calibrationDb](double level) {
    const std::optional<double> decibels = DecibelsOverMark4(level, calibrationDb);
    return decibels ? CsvNumber(decibels, 2) : std::string("-inf");
  };
  // On the face's own scale (mark number, dB of the scale, VU); empty for silence, which no
  // scale reads.
  const auto onFace = [calibrationDb, &face](double level) {
    const std::optional<double> decibels = DecibelsOverMark4(level, calibrationDb);
    return CsvNumber(decibels ? std::optional<double>(FaceReading(face, *decibels)) : std::nullopt,
                     2);
  };
  return CsvNumber(row.Seconds, 4) + "," + reading(row.LevelA) + "," + reading(row.LevelB) + "," +
         (row.LampA ? "1" : "0") + "," + (row.LampB ? "1" : "0") + "," +
         CsvNumber(row.MomentaryLufs, 2) + "," + CsvNumber(row.ShortTermLufs, 2) + "," +
         onFace(row.LevelA) + "," + onFace(row.LevelB) + "," + CsvNumber(row.Correlation, 2) + "\n";
}

}  // namespace ppm
