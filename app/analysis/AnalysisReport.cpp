#include "app/analysis/AnalysisReport.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/analysis/AnalysisRequest.h"
#include "app/analysis/JsonText.h"
#include "app/analysis/ReadingScale.h"
#include "app/analysis/TerminalColumns.h"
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

// Which of the file's channels the loudness and the correlation measured, for a file of one or
// two channels metered on its own order, or of a result that names no layout.
std::string ChannelsMeasured(std::int32_t channels) {
  if (channels == 1) return "the one channel, as mono";
  if (channels == 2) return "both channels";
  return "channels 1 and 2 of " + std::to_string(channels);
}

const std::string& ChannelName(const AnalysisResult& result, std::int32_t channel) {
  return result.Layout.Channels[static_cast<std::size_t>(channel)].Name;
}

// "L and R (channels 1 and 2)"
std::string PairText(const AnalysisResult& result) {
  const auto [first, second] = result.Pair;
  return ChannelName(result, first) + " and " + ChannelName(result, second) + " (channels " +
         std::to_string(first + 1) + " and " + std::to_string(second + 1) + ")";
}

// The channels the loudness counts, in order: all but those it leaves out (LFE).
std::vector<std::string> LoudnessChannels(const AnalysisResult& result) {
  std::vector<std::string> names;
  for (const LayoutChannel& channel : result.Layout.Channels) {
    if (channel.Weight != LoudnessWeight::Excluded) names.push_back(channel.Name);
  }
  return names;
}

std::string LoudnessMeasured(const AnalysisSettings& settings, const AnalysisResult& result) {
  if (!ReportNamesChannels(settings, result) || result.Channels <= 2) {
    return ChannelsMeasured(result.Channels);
  }
  std::string text;
  for (const std::string& name : LoudnessChannels(result)) text += (text.empty() ? "" : " ") + name;
  text += " of " + result.Layout.Name;
  for (const LayoutChannel& channel : result.Layout.Channels) {
    if (channel.Weight == LoudnessWeight::Excluded) text += ", " + channel.Name + " left out";
  }
  return text;
}

std::string CorrelationMeasured(const AnalysisSettings& settings, const AnalysisResult& result) {
  return ReportNamesChannels(settings, result) ? PairText(result)
                                                : ChannelsMeasured(result.Channels);
}

// The weight a channel counts with in the loudness: 1, 1.41 or 0.
double WeightFigure(LoudnessWeight weight) {
  if (weight == LoudnessWeight::Surround) return 1.41;
  return weight == LoudnessWeight::Full ? 1.0 : 0.0;
}

// A time in the file, in seconds to the millisecond.
std::string SecondsText(const std::optional<double>& seconds, const FigureStyle& style) {
  return UnsignedFigureText(seconds, 3, style);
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
std::string LoudnessTable(const AnalysisSettings& settings, const AnalysisResult& result) {
  const LoudnessReading& loudness = result.Loudness;
  const auto level = [](const std::optional<double>& value) {
    return FigureText(value, PersonDecimals, TerminalFigures);
  };
  const std::string range = UnsignedFigureText(loudness.RangeLu, PersonDecimals, TerminalFigures);
  return "Loudness (EBU R 128), " + LoudnessMeasured(settings, result) + "\n" +
         FigureLine("Integrated", level(loudness.IntegratedLufs), "LUFS") +
         FigureLine("Range", range, "LU") +
         FigureLine("Highest momentary", level(loudness.MaxMomentaryLufs), "LUFS") +
         FigureLine("Highest short-term", level(loudness.MaxShortTermLufs), "LUFS") +
         FigureLine("True peak", level(loudness.TruePeakDbtp), "dBTP");
}

// The correlation block under the loudness, for a file of two channels or more: the lowest
// figure, the shares of the time below 0 and -0.5 in per cent, and the longest stretch below 0
// with its start; the dash where the figure was never defined (a silent file).
std::string CorrelationTable(const AnalysisSettings& settings, const AnalysisResult& result) {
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
  return "Correlation, " + CorrelationMeasured(settings, result) + "\n" +
         FigureLine("Lowest", FigureText(correlation.Lowest, PersonDecimals, TerminalFigures), "") +
         FigureLine("Below 0", percent(correlation.ShareBelowZero), "% of the time") +
         FigureLine("Below -0.5", percent(correlation.ShareBelowMinusHalf), "% of the time") +
         FigureLine("Longest below 0", seconds(correlation.LongestBelowZeroSeconds), stretch);
}

// Under the dials, for a file whose channels are named: the dials' pair, the layout, and a row
// per channel with its peaks, its weight in the loudness and where its true peak lies.
std::string ChannelsTable(const AnalysisResult& result) {
  std::string table = "\nDials' pair  " + PairText(result) + "\n";
  table += "Layout       " + result.Layout.Name +
           (result.Layout.FromFile ? ", from the file's channel map"
                                   : ", the usual order for " + std::to_string(result.Channels) +
                                         " channels") +
           "\n\n";
  // Columns: channel, sample peak, true peak, weight, where the true peak lies.
  constexpr std::array<std::size_t, 5> Widths{8, 12, 12, 8, 12};
  table += PaddedRight("Channel", Widths[0]) + PaddedLeft("Sample peak", Widths[1]) +
           PaddedLeft("True peak", Widths[2]) + PaddedLeft("Weight", Widths[3]) +
           PaddedLeft("Peak at", Widths[4]) + "\n";
  for (std::size_t k = 0; k < result.ChannelPeaks.size() && k < result.Layout.Channels.size();
       ++k) {
    const ChannelPeak& peak = result.ChannelPeaks[k];
    const std::optional<double> at = peak.TruePeakSeconds;
    table += PaddedRight(result.Layout.Channels[k].Name, Widths[0]) +
             PaddedLeft(LevelCell(PeakDecibels(peak.SamplePeak), "dBFS"), Widths[1]) +
             PaddedLeft(LevelCell(PeakDecibels(peak.TruePeak), "dBTP"), Widths[2]) +
             PaddedLeft(UnsignedFigureText(WeightFigure(result.Layout.Channels[k].Weight), 2,
                                           TerminalFigures),
                        Widths[3]) +
             PaddedLeft(at ? SecondsText(at, TerminalFigures) + " s" : std::string(FigureDash),
                        Widths[4]) +
             "\n";
  }
  return table;
}

// Under the loudness, for a file that is not silent: where the highest true peak and the loudest
// windows lie (a window's end), and where each dial's first overs lit.
std::string TimesTable(const AnalysisSettings& settings, const AnalysisResult& result) {
  const auto seconds = [](const std::optional<double>& value) {
    return SecondsText(value, TerminalFigures);
  };
  std::string table =
      "Where\n" + FigureLine("Highest true peak", seconds(result.TruePeakSeconds), "s") +
      FigureLine("Loudest momentary", seconds(result.Loudness.MaxMomentaryEndSeconds),
                 "s, the window's end") +
      FigureLine("Loudest short-term", seconds(result.Loudness.MaxShortTermEndSeconds),
                 "s, the window's end");
  for (std::size_t dial = 0; dial < result.Dials.size(); ++dial) {
    const std::vector<double>& overs = result.OverSeconds[dial];
    std::string at;
    for (const double time : overs) at += (at.empty() ? "at " : ", ") + seconds(time);
    if (!at.empty()) at += " s";
    if (static_cast<std::size_t>(result.Dials[dial].Overs) > overs.size()) {
      at += ", the first " + std::to_string(overs.size());
    }
    table += FigureLine("Overs on " + std::string(DialName(settings.Dials, dial)),
                        std::to_string(result.Dials[dial].Overs), at);
  }
  return table;
}

std::string SecondsList(const std::vector<double>& times) {
  std::string list = "[";
  for (const double time : times) {
    list += (list.size() > 1 ? ", " : "") + JsonNumber(time, 3);
  }
  return list + "]";
}

std::string TimesJson(const AnalysisResult& result) {
  return "{\"true_peak_s\": " + JsonNumber(result.TruePeakSeconds, 3) +
         ", \"momentary_max_s\": " + JsonNumber(result.Loudness.MaxMomentaryEndSeconds, 3) +
         ", \"short_term_max_s\": " + JsonNumber(result.Loudness.MaxShortTermEndSeconds, 3) +
         "}";
}

// What each figure covers, for a file whose channels are named.
std::string ChannelsJson(const AnalysisResult& result) {
  const auto names = [](const std::vector<std::string>& list) {
    std::string text = "[";
    for (const std::string& name : list) text += (text.size() > 1 ? ", " : "") + JsonString(name);
    return text + "]";
  };
  std::string json =
      ", \"channels\": " + std::to_string(result.Channels) +
      ", \"layout\": " + JsonString(result.Layout.Name) +
      ", \"layout_from_file\": " + (result.Layout.FromFile ? "true" : "false") +
      ", \"dial_channels\": " +
      names({ChannelName(result, result.Pair[0]), ChannelName(result, result.Pair[1])}) +
      ", \"loudness_channels\": " + names(LoudnessChannels(result)) + ", \"channel_levels\": [";
  for (std::size_t k = 0; k < result.ChannelPeaks.size() && k < result.Layout.Channels.size();
       ++k) {
    const ChannelPeak& peak = result.ChannelPeaks[k];
    if (k > 0) json += ", ";
    json += "{\"name\": " + JsonString(result.Layout.Channels[k].Name) +
            ", \"weight\": " + JsonNumber(WeightFigure(result.Layout.Channels[k].Weight), 2) +
            ", \"sample_peak_dbfs\": " + JsonNumber(PeakDecibels(peak.SamplePeak), 2) +
            ", \"true_peak_dbtp\": " + JsonNumber(PeakDecibels(peak.TruePeak), 2) +
            ", \"true_peak_s\": " + JsonNumber(peak.TruePeakSeconds, 3) + "}";
  }
  return json + "]";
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
  if (ReportNamesChannels(settings, result)) report += ChannelsTable(result);
  report += "\n" + LoudnessTable(settings, result);
  // A silent file has nothing to place in time.
  if (result.TruePeakSeconds) report += "\n" + TimesTable(settings, result);
  // A mono file's one channel has nothing to correlate with.
  if (result.Channels >= 2) report += "\n" + CorrelationTable(settings, result);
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
            ", \"overs\": " + std::to_string(summary.Overs) +
            ", \"overs_s\": " + SecondsList(result.OverSeconds[dial]) + "}";
  }
  return json + "], \"times\": " + TimesJson(result) +
         ", \"loudness\": " + LoudnessJson(result.Loudness) +
         ", \"correlation\": " + CorrelationJson(result.Correlation) +
         (ReportNamesChannels(settings, result) ? ChannelsJson(result) : std::string()) + "}\n";
}

// Only of a result that names its layout, a name for each channel.
bool ReportNamesChannels(const AnalysisSettings& settings, const AnalysisResult& result) {
  return (result.Channels > 2 || settings.Pair) &&
         result.Layout.Channels.size() == static_cast<std::size_t>(result.Channels);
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
