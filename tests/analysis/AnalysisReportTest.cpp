// The analysis's reports as text, and the one figure every place shows: the same level reads
// the same in the peak readout, the loudness strip, the analysis table and its JSON.
#include "app/analysis/AnalysisReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "display/LoudnessStripLayout.h"
#include "meter/LoudnessFigures.h"
#include "meter/PeakReadout.h"

namespace ppm {
namespace {

const std::string Dash = "\xE2\x80\x93";
const std::string Minus = "\xE2\x88\x92";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A table row's cells: the texts between runs of two spaces or more.
std::vector<std::string> Cells(const std::string& row) {
  static const std::regex Gap(" {2,}");
  std::vector<std::string> cells;
  for (std::sregex_token_iterator it(row.begin(), row.end(), Gap, -1), end; it != end; ++it) {
    if (it->length() > 0) cells.push_back(*it);
  }
  return cells;
}

std::string RowOf(const std::string& table, const std::string& start) {
  for (const std::string& line : Lines(table)) {
    if (line.starts_with(start)) return line;
  }
  return {};
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct SameFigureCase {
  double Peak;         // 1.0 full scale
  std::string Screen;  // the readout and the strip
  std::string Table;   // the analysis table, before its unit
  std::string Json;    // the JSON number, to two places
};

void PrintTo(const SameFigureCase& c, std::ostream* out) { *out << c.Peak; }

class SameFigureEverywhere : public testing::TestWithParam<SameFigureCase> {};

// One true peak through every place that shows it: the readout beside the label (the lamps on the
// true peak), the strip's TP, the table's dial row and loudness block, and the JSON's two fields.
// The screen writes the true minus (U+2212) and holds its figures within 99.9; the table writes
// the hyphen-minus a terminal reads; JSON has no "+". Otherwise the figure is the same: the same
// rounding, no sign where it shows as zero, "+" over full scale in every place a person reads.
TEST_P(SameFigureEverywhere, InTheReadoutTheStripTheTableAndTheJson) {
  const SameFigureCase& c = GetParam();
  const std::optional<double> dbtp =
      c.Peak > 0.0 ? std::optional<double>(20.0 * std::log10(c.Peak)) : std::nullopt;

  EXPECT_EQ(PeakReadout::Text(c.Peak, "."), c.Screen) << "the readout";
  const std::string strip = c.Screen == Dash ? "TP " + Dash : "TP " + c.Screen + " dBTP";
  EXPECT_EQ(LoudnessFieldText(LoudnessField::TruePeak, LoudnessStripForm::OneLine,
                              SignedFigure(dbtp, "."), ""),
            strip)
      << "the strip";

  AnalysisResult result;
  result.FramesPerSecond = 48000;
  result.Channels = 2;
  for (DialSummary& dial : result.Dials) dial = {c.Peak, c.Peak, 0.0, 0};
  result.Loudness.TruePeakDbtp = dbtp;
  AnalysisSettings settings;
  settings.File = "f.wav";
  const std::string table = TableReport(settings, result);
  for (const std::string dial : {"A ", "B "}) {
    const std::string row = RowOf(table, dial);
    if (c.Table == Dash) {
      EXPECT_EQ(CountOf(row, " " + Dash), 3) << "no peaks, no reading: " << row;
    } else {
      EXPECT_EQ(CountOf(row, " " + c.Table + " dBFS "), 1) << "the sample peak: " << row;
      EXPECT_EQ(CountOf(row, " " + c.Table + " dBTP "), 1) << "the true peak: " << row;
    }
  }
  const std::string unit = c.Table == Dash ? "" : " dBTP";
  EXPECT_EQ(Cells(RowOf(table, "True peak")),
            (std::vector<std::string>{"True peak", c.Table + unit}))
      << "the loudness block's";

  const std::string json = JsonReport(settings, result);
  EXPECT_EQ(CountOf(json, "\"sample_peak_dbfs\": " + c.Json + ","), 2) << json;
  EXPECT_EQ(CountOf(json, "\"true_peak_dbtp\": " + c.Json + ","), 2) << json;
  EXPECT_EQ(CountOf(json, "\"true_peak_dbtp\": " + c.Json + "}"), 1) << json;
}

INSTANTIATE_TEST_SUITE_P(
    Peaks, SameFigureEverywhere,
    testing::Values(
        // 0.1 dB over full scale: "+0.1 dBTP" in the dial row and the loudness block alike.
        SameFigureCase{std::pow(10.0, 0.1 / 20.0), "+0.1", "+0.1", "0.10"},
        // 0.04 dB below it shows as zero: never "-0.0".
        SameFigureCase{std::pow(10.0, -0.04 / 20.0), "0.0", "0.0", "-0.04"},
        // The largest 16-bit sample, 0.0003 dB below full scale: zero to two places too.
        SameFigureCase{32767.0 / 32768.0, "0.0", "0.0", "0.00"},
        SameFigureCase{0.5, Minus + "6.0", "-6.0", "-6.02"},
        SameFigureCase{1.5, "+3.5", "+3.5", "3.52"},
        // 120 dB: the screen holds its slot's widest figure, the table and the JSON write it.
        SameFigureCase{1e6, "+99.9", "+120.0", "120.00"},
        // Silence: no level at all.
        SameFigureCase{0.0, Dash, Dash, "null"}));

// A silent dial's row is as wide as a sounding one's, its dashes standing in the figures' column.
TEST(AnalysisTable, ASilentDialReadsTheDashInTheFiguresColumns) {
  AnalysisResult result;
  result.FramesPerSecond = 48000;
  result.Channels = 2;
  // Half of full scale at -12 dBFS to mark 4 is +5.98 dB, level index 1299.9 on the face, between
  // marks 5 (1037) and 6 (1626): mark 5 + 262.9 / 589 = 5.45.
  result.Dials[0] = {0.5, 0.5, 32768.0 / 2.0, 0};
  const std::string table = TableReport(AnalysisSettings{}, result);
  EXPECT_EQ(RowOf(table, "A "), "A        -6.0 dBFS   -6.0 dBTP    +6.0 dB  mark 5.4      0");
  EXPECT_EQ(RowOf(table, "B "), "B                " + Dash + "           " + Dash +
                                    "                    " + Dash + "      0");
  EXPECT_EQ(RowOf(table, "Range"), "Range                    " + Dash);
  EXPECT_EQ(RowOf(table, "Mark 4"), "Mark 4       -12.0 dBFS");
}

// JSON has neither NaN nor infinity: a figure no number states is null, as an undefined one is.
TEST(AnalysisJson, AFigureNoNumberStatesIsNull) {
  AnalysisResult result;
  result.Loudness.IntegratedLufs = std::nan("");
  result.Loudness.TruePeakDbtp = HUGE_VAL;
  result.Loudness.RangeLu = -0.001;
  const std::string json = JsonReport(AnalysisSettings{}, result);
  EXPECT_NE(json.find("\"integrated_lufs\": null,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"true_peak_dbtp\": null}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"range_lu\": 0.00,"), std::string::npos) << json;
}

// The correlation block under the loudness: the lowest figure signed as every figure either side
// of zero is, the shares in per cent, the longest stretch below 0 and its start in seconds; the
// dash for a file that never had a figure; nothing at all for a mono file, whose one channel has
// nothing to correlate with.
TEST(AnalysisTable, TheCorrelationBlockFollowsTheLoudnessForTwoChannelsOrMore) {
  AnalysisResult result;
  result.FramesPerSecond = 48000;
  result.Channels = 2;
  result.Correlation = {-0.9865, 0.2884, 0.212, 2.2, 1.5};
  const std::vector<std::string> lines = Lines(TableReport(AnalysisSettings{}, result));
  ASSERT_GE(lines.size(), 6U);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{"",
                                      "Correlation, both channels",
                                      "Lowest                -1.0",
                                      "Below 0               28.8 % of the time",
                                      "Below -0.5            21.2 % of the time",
                                      "Longest below 0        1.5 s from 2.2 s"}));

  result.Correlation = {0.36, 0.0, 0.0, std::nullopt, 0.0};
  result.Channels = 6;
  const std::string inPhase = TableReport(AnalysisSettings{}, result);
  EXPECT_EQ(RowOf(inPhase, "Correlation"), "Correlation, channels 1 and 2 of 6");
  EXPECT_EQ(RowOf(inPhase, "Lowest"), "Lowest                +0.4");
  EXPECT_EQ(RowOf(inPhase, "Longest below 0"), "Longest below 0        0.0 s")
      << "no stretch, no start";

  result.Correlation = {};
  const std::string silent = TableReport(AnalysisSettings{}, result);
  for (const std::string label : {"Lowest", "Below 0", "Below -0.5", "Longest below 0"}) {
    EXPECT_EQ(Cells(RowOf(silent, label)), (std::vector<std::string>{label, Dash})) << label;
  }

  result.Channels = 1;
  const std::vector<std::string> mono = Lines(TableReport(AnalysisSettings{}, result));
  EXPECT_EQ(CountOf(TableReport(AnalysisSettings{}, result), "Correlation"), 0);
  EXPECT_TRUE(mono.back().starts_with("True peak")) << mono.back();
}

TEST(AnalysisJson, TheCorrelationIsAnObjectAfterTheLoudnessWithNullWhereUndefined) {
  AnalysisResult result;
  result.Correlation = {-0.9865, 0.2884, 0.212, 2.2, 1.5};
  const std::string json = JsonReport(AnalysisSettings{}, result);
  EXPECT_TRUE(json.ends_with(
      "\"true_peak_dbtp\": null}, \"correlation\": {\"lowest\": -0.99, \"share_below_0\": 0.29, "
      "\"share_below_minus_0_5\": 0.21, \"longest_below_0_start_s\": 2.20, "
      "\"longest_below_0_s\": 1.50}}\n"))
      << json;
  result.Correlation = {1.0, 0.0, 0.0, std::nullopt, 0.0};
  EXPECT_NE(JsonReport(AnalysisSettings{}, result)
                .find("{\"lowest\": 1.00, \"share_below_0\": 0.00, "
                      "\"share_below_minus_0_5\": 0.00, \"longest_below_0_start_s\": null, "
                      "\"longest_below_0_s\": 0.00}"),
            std::string::npos);
  result.Correlation = {};
  EXPECT_NE(JsonReport(AnalysisSettings{}, result)
                .find("{\"lowest\": null, \"share_below_0\": null, "
                      "\"share_below_minus_0_5\": null, \"longest_below_0_start_s\": null, "
                      "\"longest_below_0_s\": null}"),
            std::string::npos);
}

TEST(AnalysisTrace, ARowIsPlainNumbersWithEmptyFieldsWhereUndefined) {
  TraceRow row;
  row.Seconds = 0.0125;
  row.LevelA = 32768.0;
  row.LevelB = 0.0;
  row.LampA = true;
  row.MomentaryLufs = -0.004;
  EXPECT_EQ(TraceLine(row, -12.0), "0.0125,12.00,-inf,1,0,0.00,,7.00,,\n")
      << "12 dB over mark 4 reads mark 7; silence no mark";
  row.LevelB = 32768.0 / 2;  // 6.02 dB below full scale
  EXPECT_EQ(TraceLine(row, -12.0, VuFace()), "0.0125,12.00,5.98,1,0,0.00,,12.00,5.98,\n")
      << "the VU face reads in dB relative to 0 VU";
  row.Correlation = -0.004;
  EXPECT_TRUE(TraceLine(row, -12.0).ends_with(",0.00\n")) << "no sign on a figure shown as zero";
  row.Correlation = -0.987;
  EXPECT_TRUE(TraceLine(row, -12.0).ends_with(",-0.99\n"));
}

}  // namespace
}  // namespace ppm
