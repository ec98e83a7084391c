// The file's stereo correlation through `ppm-meter --analyse --json` and `--trace`, on files
// written by ppm-test-sound-file: the closed forms of the measurement's own tests (a sine on both
// channels +1, one channel inverted -1, a sine against its copy shifted by 90 degrees cos 90 = 0,
// two independent noises 0, a silent channel 0, silence and a mono file nothing), then a file with
// a known antiphase stretch, whose figures follow from the exponential average's closed form with
// its 300 ms time constant, to the buffer (12.5 ms) and the JSON's two places.
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

constexpr double Tau = 0.3;  // seconds: the time constant the figures below are worked out for
// The JSON's and the trace's two places, and the figure's own ripple in a steady tone.
constexpr double Rounding = 0.005;

struct ClosedFormCase {
  const char* Name;
  QStringList Sound;             // ppm-test-sound-file's options and segments
  std::optional<double> Figure;  // every figure after the first 300 ms; empty: none
  double Tolerance;              // beyond the two places
  bool Steady;  // a tone that stays on one side of 0: the shares and the stretch follow
};

void PrintTo(const ClosedFormCase& c, std::ostream* out) { *out << c.Name; }

std::vector<ClosedFormCase> ClosedFormCases() {
  // 225 696 frames, 376 buffers and 96 frames of the 377th: the padding that fills up the last
  // buffer is no part of a stretch.
  const QString tone = QStringLiteral("sine:1000:-6:4.702");
  return {
      {"SameSineOnBoth", {tone}, 1.0, 0.0, true},
      {"OneChannelInverted", {QStringLiteral("--gains"), QStringLiteral("1,-1"), tone}, -1.0, 0.0,
       true},
      {"SineAgainstItsCopyShifted90Degrees", {QStringLiteral("sine:1000:-6:5:0,90")}, 0.0, 0.02,
       false},
      {"TwoIndependentNoisesOverTenSeconds",
       {QStringLiteral("--independent-noise"), QStringLiteral("noise:-6:10")}, 0.0, 0.05, false},
      {"OneChannelSilent", {QStringLiteral("--gains"), QStringLiteral("1,0"), tone}, 0.0, 0.0,
       true},
      {"Silence", {QStringLiteral("silence:5")}, std::nullopt, 0.0, false},
      {"MonoFile", {QStringLiteral("--channels"), QStringLiteral("1"), tone}, std::nullopt, 0.0,
       false},
  };
}

class AnalyseCorrelationClosedForm : public AnalyseRunTest,
                                     public testing::WithParamInterface<ClosedFormCase> {};

TEST_P(AnalyseCorrelationClosedForm, TheJsonAndTheTraceReadIt) {
  const ClosedFormCase& c = GetParam();
  const QString path = Sound(QStringLiteral("case.wav"), c.Sound);
  const JsonCorrelation json = Correlation(Json(path));
  if (!c.Figure) {
    EXPECT_FALSE(json.Lowest || json.ShareBelowZero || json.ShareBelowMinusHalf ||
                 json.LongestBelowZeroStartSeconds || json.LongestBelowZeroSeconds);
  } else {
    ASSERT_TRUE(json.Lowest.has_value());
    EXPECT_NEAR(*json.Lowest, *c.Figure, c.Tolerance + Rounding);
  }
  if (c.Steady) {
    // Below 0 all the time it has a figure (after the first 300 ms, to the file's end at 4.702 s),
    // or never.
    const bool below = *c.Figure < 0.0;
    EXPECT_EQ(json.ShareBelowZero, below ? 1.0 : 0.0);
    EXPECT_EQ(json.ShareBelowMinusHalf, below ? 1.0 : 0.0);
    EXPECT_EQ(json.LongestBelowZeroSeconds, below ? 4.4 : 0.0);
    EXPECT_EQ(json.LongestBelowZeroStartSeconds, below ? std::optional<double>(0.3) : std::nullopt);
  }

  const std::vector<TraceLine> rows = Trace(path);
  ASSERT_FALSE(rows.empty());
  for (const TraceLine& row : rows) {
    if (!c.Figure || row.Seconds < Tau) {
      EXPECT_FALSE(row.Correlation.has_value()) << row.Seconds << " s";
      continue;
    }
    if (row.Seconds < Tau + 0.0125) continue;
    ASSERT_TRUE(row.Correlation.has_value()) << row.Seconds << " s";
    EXPECT_NEAR(*row.Correlation, *c.Figure, c.Tolerance + Rounding) << row.Seconds << " s";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, AnalyseCorrelationClosedForm, testing::ValuesIn(ClosedFormCases()),
                         [](const testing::TestParamInfo<ClosedFormCase>& info) {
                           return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// 2 s of a sine on both channels, 1.5 s with B inverted, 2 s in phase again. After t s of
// antiphase the averaged product is P (2 e^(-t/tau) - 1): the figure crosses 0 tau ln 2 after the
// switch, -0.5 tau ln 4 after it, and reaches r = 2 e^(-1.5/tau) - 1 = -0.987 at the switch back.
// After d s in phase again the product is P (1 - (1 - r) e^(-d/tau)): back through -0.5 after
// tau ln((1 - r) / 1.5), through 0 after tau ln(1 - r). The figure is defined from 0.3 s on, so
// of 5.2 s.

struct StretchCase {
  const char* Name;
  QStringList Sound;     // ppm-test-sound-file's options
  QStringList Analysis;  // the analysis's
};

void PrintTo(const StretchCase& c, std::ostream* out) { *out << c.Name; }

class AnalyseCorrelationStretch : public AnalyseRunTest,
                                  public testing::WithParamInterface<StretchCase> {};

TEST_P(AnalyseCorrelationStretch, TheLowestTheSharesAndTheLongestStretchFollowTheAverage) {
  const QString path =
      Sound(QStringLiteral("stretch.wav"),
            GetParam().Sound + QStringList{QStringLiteral("sine:1000:-6:2"),
                                             QStringLiteral("sine:1000:-6:1.5:0,180"),
                                             QStringLiteral("sine:1000:-6:2")});
  const double r = 2.0 * std::exp(-1.5 / Tau) - 1.0;
  const double defined = 5.5 - Tau;
  const double belowZero = 1.5 - Tau * std::log(2.0) + Tau * std::log(1.0 - r);
  const double belowHalf = 1.5 - Tau * std::log(4.0) + Tau * std::log((1.0 - r) / 1.5);
  // Time counted to the buffer: 12.5 ms at 48 kHz, 13.6 ms at 44.1 kHz.
  constexpr double Buffer = 0.0136;

  const JsonCorrelation json = Correlation(Json(path, GetParam().Analysis));
  ASSERT_TRUE(json.Lowest && json.ShareBelowZero && json.ShareBelowMinusHalf &&
              json.LongestBelowZeroStartSeconds && json.LongestBelowZeroSeconds);
  EXPECT_NEAR(*json.Lowest, r, Rounding);
  EXPECT_NEAR(*json.ShareBelowZero, belowZero / defined, Buffer / defined + Rounding);
  EXPECT_NEAR(*json.ShareBelowMinusHalf, belowHalf / defined, Buffer / defined + Rounding);
  EXPECT_NEAR(*json.LongestBelowZeroStartSeconds, 2.0 + Tau * std::log(2.0), Buffer + Rounding);
  EXPECT_NEAR(*json.LongestBelowZeroSeconds, belowZero, Buffer + Rounding);

  // Row by row through the antiphase, the closed form at the row's time, to the buffer; the
  // classic ballistics' rows at 44.1 kHz are those of the 48 kHz copy, whose figure is the same,
  // the IIa ballistics' at 96 kHz those of the file's own buffers.
  const std::vector<TraceLine> rows = Trace(path, GetParam().Analysis);
  int checked = 0;
  for (const TraceLine& row : rows) {
    if (row.Seconds <= 2.0 || row.Seconds > 3.5) continue;
    ASSERT_TRUE(row.Correlation.has_value()) << row.Seconds << " s";
    const double t = row.Seconds - 2.0;
    EXPECT_NEAR(*row.Correlation, 2.0 * std::exp(-t / Tau) - 1.0, 0.02) << row.Seconds << " s";
    ++checked;
  }
  EXPECT_EQ(checked, 120);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AnalyseCorrelationStretch,
    testing::Values(StretchCase{"At48000", {}, {}},
                    StretchCase{"At44100", {QStringLiteral("--rate"), QStringLiteral("44100")}, {}},
                    StretchCase{"At96000IecIIa",
                                {QStringLiteral("--rate"), QStringLiteral("96000")},
                                {QStringLiteral("--meter"), QStringLiteral("bbc-iia")}}),
    [](const testing::TestParamInfo<StretchCase>& info) { return std::string(info.param.Name); });

// The table shows the correlation beneath the loudness for a stereo file, and none for a mono one.
TEST_F(AnalyseRunTest, TheTableShowsTheCorrelationOfAStereoFileAlone) {
  const QString stereo =
      Sound(QStringLiteral("stereo.wav"), {QStringLiteral("--gains"), QStringLiteral("1,-1"),
                                           QStringLiteral("sine:1000:-6:2")});
  const ProgramRun run = Run({QStringLiteral("--analyse"), stereo});
  ASSERT_EQ(run.ExitStatus, 0) << run.Errors.toStdString();
  EXPECT_TRUE(run.Output.endsWith(QStringLiteral("\nCorrelation, both channels\n"
                                                 "Lowest                -1.0\n"
                                                 "Below 0              100.0 % of the time\n"
                                                 "Below -0.5           100.0 % of the time\n"
                                                 "Longest below 0        1.7 s from 0.3 s\n")))
      << run.Output.toStdString();

  const QString mono = Sound(QStringLiteral("mono.wav"), {QStringLiteral("--channels"),
                                                         QStringLiteral("1"),
                                                         QStringLiteral("sine:1000:-6:2")});
  const ProgramRun monoRun = Run({QStringLiteral("--analyse"), mono});
  ASSERT_EQ(monoRun.ExitStatus, 0) << monoRun.Errors.toStdString();
  EXPECT_FALSE(monoRun.Output.contains(QStringLiteral("Correlation")))
      << monoRun.Output.toStdString();
}

}  // namespace
}  // namespace ppm::test
