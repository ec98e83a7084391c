// The file's loudness through `ppm-meter --analyse --json` and `--trace`, on the EBU's own test
// signals written as stereo float WAV files from the recipes the loudness class's tests use:
// EBU Tech 3341 ("EBU Mode" loudness metering, Table 1 of its minimum-requirement signals) and
// EBU Tech 3342 (loudness range, Table 1), with their tolerances; the true peak with Tech 3341's
// +0.2/-0.4 dB. Then what is left undefined, which channels count, and the trace's windows. Every
// figure read is recorded in the test's properties (gtest's XML output carries them).
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

const QString Analyse = QStringLiteral("--analyse");
const QStringList Float{QStringLiteral("--format"), QStringLiteral("float")};

// A 1 kHz tone on both channels at a level in dBFS, as the recipes give them.
QString Tone(double dbfs, double seconds) {
  return QStringLiteral("sine:1000:%1:%2").arg(dbfs).arg(seconds);
}

void Record(const std::string& key, const std::optional<double>& value) {
  char text[32] = "null";
  if (value) std::snprintf(text, sizeof text, "%.3f", *value);
  testing::Test::RecordProperty(key, text);
}

void RecordAll(const JsonLoudness& l) {
  Record("integrated_lufs", l.IntegratedLufs);
  Record("range_lu", l.RangeLu);
  Record("momentary_max_lufs", l.MomentaryMaxLufs);
  Record("short_term_max_lufs", l.ShortTermMaxLufs);
  Record("true_peak_dbtp", l.TruePeakDbtp);
}

// One figure of the report and what it should read: within [Value - Below, Value + Above].
struct ExpectedFigure {
  std::optional<double> JsonLoudness::*Figure;
  const char* Name;
  double Value;
  double Below;
  double Above;
};

ExpectedFigure Integrated(double lufs) {
  return {&JsonLoudness::IntegratedLufs, "integrated", lufs, 0.1, 0.1};
}
ExpectedFigure MomentaryMax(double lufs) {
  return {&JsonLoudness::MomentaryMaxLufs, "highest momentary", lufs, 0.1, 0.1};
}
ExpectedFigure ShortTermMax(double lufs) {
  return {&JsonLoudness::ShortTermMaxLufs, "highest short-term", lufs, 0.1, 0.1};
}
ExpectedFigure Range(double lu) { return {&JsonLoudness::RangeLu, "range", lu, 1.0, 1.0}; }
ExpectedFigure TruePeak(double dbtp) {
  return {&JsonLoudness::TruePeakDbtp, "true peak", dbtp, 0.4, 0.2};
}

void ExpectFigure(const JsonLoudness& loudness, const ExpectedFigure& e) {
  const std::optional<double>& value = loudness.*e.Figure;
  ASSERT_TRUE(value.has_value()) << e.Name << " is null";
  EXPECT_GE(*value, e.Value - e.Below) << e.Name;
  EXPECT_LE(*value, e.Value + e.Above) << e.Name;
}

// ---------------------------------------------------------------------------------------------
// The standards' cases: a file written from the recipe, its figures against the table's.

struct StandardCase {
  const char* Name;   // the document and its case
  QStringList Sound;  // the test file's options and segments: float WAV, 48 kHz unless given
  std::vector<ExpectedFigure> Figures;
};

void PrintTo(const StandardCase& c, std::ostream* out) { *out << c.Name; }

std::vector<StandardCase> StandardCases() {
  const QStringList at44k{QStringLiteral("--rate"), QStringLiteral("44100")};
  // Tones faded in and out, so that their edges add no peaks between the samples of their own.
  const QStringList faded{QStringLiteral("--fade"), QStringLiteral("0.05")};
  return {
      // Tech 3341 cases 1 and 2: a steady tone reads its level, momentary and short-term alike.
      {"Tech3341Case1",
       {Tone(-23, 20)},
       {Integrated(-23.0), MomentaryMax(-23.0), ShortTermMax(-23.0)}},
      {"Tech3341Case2",
       {Tone(-33, 20)},
       {Integrated(-33.0), MomentaryMax(-33.0), ShortTermMax(-33.0)}},
      // Tech 3341 case 4: the -72 dBFS stretches fall under the absolute gate, the -36 dBFS ones
      // under the relative gate.
      {"Tech3341Case4Gating",
       {Tone(-72, 10), Tone(-36, 10), Tone(-23, 60), Tone(-36, 10), Tone(-72, 10)},
       {Integrated(-23.0)}},
      // Tech 3341 case 1 at 44.1 kHz: the loudness runs at the file's own rate.
      {"Tech3341Case1At44100Hz",
       at44k + QStringList{Tone(-23, 20)},
       {Integrated(-23.0), MomentaryMax(-23.0), ShortTermMax(-23.0)}},
      // Tech 3342 cases 1 to 3: the loudness range of two 20 s stretches.
      {"Tech3342Case1", {Tone(-20, 20), Tone(-30, 20)}, {Range(10.0)}},
      {"Tech3342Case2", {Tone(-20, 20), Tone(-15, 20)}, {Range(5.0)}},
      {"Tech3342Case3", {Tone(-40, 20), Tone(-20, 20)}, {Range(20.0)}},
      // The true peak with Tech 3341's tolerance: a 997 Hz sine at -0.5 dBFS, whose samples come
      // close to its crests; a tone at a quarter of the rate whose samples all fall 3 dB below its
      // crests (45 degrees off them), which only an oversampled peak sees.
      {"TruePeak997HzMinusHalfDb",
       faded + QStringList{QStringLiteral("sine:997:-0.5:2")},
       {TruePeak(-0.5)}},
      {"TruePeakQuarterRateBetweenSamples",
       faded + QStringList{QStringLiteral("sine:12000:-6:2:135")},
       {TruePeak(-6.0)}},
  };
}

class AnalyseLoudnessStandard : public AnalyseRunTest,
                                public testing::WithParamInterface<StandardCase> {};

TEST_P(AnalyseLoudnessStandard, ReadsTheTablesValue) {
  const StandardCase& c = GetParam();
  const JsonLoudness loudness = Loudness(Json(Sound(QStringLiteral("case.wav"), Float + c.Sound)));
  RecordAll(loudness);
  for (const ExpectedFigure& figure : c.Figures) ExpectFigure(loudness, figure);
}

INSTANTIATE_TEST_SUITE_P(Ebu, AnalyseLoudnessStandard, testing::ValuesIn(StandardCases()),
                         [](const testing::TestParamInfo<StandardCase>& info) {
                           return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// What the standard leaves undefined is null, never a number standing for it.

struct Defined {
  bool Integrated, Range, MomentaryMax, ShortTermMax, TruePeak;
};

struct UndefinedCase {
  const char* Name;
  QStringList Sound;
  Defined Expected;
};

void PrintTo(const UndefinedCase& c, std::ostream* out) { *out << c.Name; }

class AnalyseLoudnessUndefined : public AnalyseRunTest,
                                 public testing::WithParamInterface<UndefinedCase> {};

TEST_P(AnalyseLoudnessUndefined, IsNull) {
  const UndefinedCase& c = GetParam();
  const JsonLoudness l = Loudness(Json(Sound(QStringLiteral("case.wav"), Float + c.Sound)));
  RecordAll(l);
  EXPECT_EQ(l.IntegratedLufs.has_value(), c.Expected.Integrated) << "integrated";
  EXPECT_EQ(l.RangeLu.has_value(), c.Expected.Range) << "range";
  EXPECT_EQ(l.MomentaryMaxLufs.has_value(), c.Expected.MomentaryMax) << "highest momentary";
  EXPECT_EQ(l.ShortTermMaxLufs.has_value(), c.Expected.ShortTermMax) << "highest short-term";
  EXPECT_EQ(l.TruePeakDbtp.has_value(), c.Expected.TruePeak) << "true peak";
}

INSTANTIATE_TEST_SUITE_P(
    Files, AnalyseLoudnessUndefined,
    testing::Values(
        UndefinedCase{
            "Silence", {QStringLiteral("silence:5")}, {false, false, false, false, false}},
        // Shorter than one 400 ms block: no window ever filled, but a peak.
        UndefinedCase{"Tone300ms", {Tone(-23, 0.3)}, {false, false, false, false, true}},
        // The gate at -70 LUFS leaves integrated and range nothing; the highest windows read it.
        UndefinedCase{"UnderTheGate", {Tone(-75, 5)}, {false, false, true, true, true}},
        UndefinedCase{"JustAboveTheGate", {Tone(-69, 5)}, {true, true, true, true, true}},
        UndefinedCase{"Empty", {}, {false, false, false, false, false}}),
    [](const testing::TestParamInfo<UndefinedCase>& info) { return std::string(info.param.Name); });

class AnalyseLoudness : public AnalyseRunTest {};

// ---------------------------------------------------------------------------------------------
// The frames the loudness measures: the file's own floats, not the dials' 16 bits.

TEST_F(AnalyseLoudness, MeasuresTheFloatFramesNotTheDialsSixteenBits) {
  // Beyond full scale: the dials' samples clip at 0 dBFS, the loudness's do not.
  const JsonLoudness loud =
      Loudness(Json(Sound(QStringLiteral("loud.wav"), Float + QStringList{Tone(3, 1)})));
  Record("loud integrated_lufs", loud.IntegratedLufs);
  Record("loud true_peak_dbtp", loud.TruePeakDbtp);
  ExpectFigure(loud, Integrated(3.0));
  ExpectFigure(loud, TruePeak(3.0));
  // A third of the 16 bits' step: every 16-bit sample would be 0, silence.
  const JsonLoudness quiet =
      Loudness(Json(Sound(QStringLiteral("quiet.wav"), Float + QStringList{Tone(-100, 1)})));
  Record("quiet momentary_max_lufs", quiet.MomentaryMaxLufs);
  ExpectFigure(quiet, MomentaryMax(-100.0));
  ExpectFigure(quiet, TruePeak(-100.0));
}

// ---------------------------------------------------------------------------------------------
// Channels: a mono file as one channel with BS.1770's weight of 1; of more, every one (see
// SurroundTest for the weights); and always the file's channels, whatever the dials show.

TEST_F(AnalyseLoudness, AMonoFileIsOneChannelOfWeightOne) {
  const QString path =
      Sound(QStringLiteral("mono.wav"),
            Float + QStringList{QStringLiteral("--channels"), QStringLiteral("1"), Tone(-23, 5)});
  const JsonLoudness mono = Loudness(Json(path));
  Record("integrated_lufs", mono.IntegratedLufs);
  // One channel of Tech 3341 case 1's tone reads 3 dB below both (as dual mono: -23.0).
  ExpectFigure(mono, Integrated(-26.0));
  ExpectFigure(mono, TruePeak(-23.0));
  const ProgramRun table = Run({Analyse, path});
  EXPECT_TRUE(
      table.Output.contains(QStringLiteral("\nLoudness (EBU R 128), the one channel, as mono\n")))
      << table.Output.toStdString();
}

TEST_F(AnalyseLoudness, OfThreeChannelsEveryOneCounts) {
  // Three channels are L R C, each of the weight 1: Tech 3341 case 1's tone on a third channel
  // reads 10 lg(3/2) = 1.76 dB above the two (the first two alone read -23.0).
  const QString path =
      Sound(QStringLiteral("three.wav"),
            Float + QStringList{QStringLiteral("--channels"), QStringLiteral("3"), Tone(-23, 5)});
  const JsonLoudness three = Loudness(Json(path));
  Record("integrated_lufs", three.IntegratedLufs);
  ExpectFigure(three, Integrated(-23.0 + 10.0 * std::log10(3.0 / 2.0)));
  const ProgramRun table = Run({Analyse, path});
  EXPECT_TRUE(table.Output.contains(QStringLiteral("\nLoudness (EBU R 128), L R C of 3.0\n")))
      << table.Output.toStdString();
  EXPECT_TRUE(table.Errors.isEmpty()) << table.Errors.toStdString();
}

TEST_F(AnalyseLoudness, TheDialsChoicesLeaveTheLoudnessAsItIs) {
  // On one channel only: M-S by the -6 dB law would read 6 dB lower on its M, the IIa
  // ballistics' buffers and the classic's 48 kHz copy differ from the file's frames.
  const QString path =
      Sound(QStringLiteral("left.wav"),
            Float + QStringList{QStringLiteral("--rate"), QStringLiteral("44100"),
                                QStringLiteral("--gains"), QStringLiteral("1,0"), Tone(-20, 5)});
  const QJsonObject plain = Json(path);
  Record("integrated_lufs", Loudness(plain).IntegratedLufs);
  ExpectFigure(Loudness(plain), Integrated(-23.01));
  for (const QStringList& options :
       {QStringList{QStringLiteral("--dials"), QStringLiteral("ms6")},
        QStringList{QStringLiteral("--ballistics"), QStringLiteral("iec-iia")}}) {
    EXPECT_EQ(Json(path, options).value(QStringLiteral("loudness")),
              plain.value(QStringLiteral("loudness")))
        << options.join(QLatin1Char(' ')).toStdString();
  }
}

// ---------------------------------------------------------------------------------------------
// The trace's windows at each row's own time, whatever the rate and the ballistics: 1 s of
// silence, then 4 s of Tech 3341 case 1's tone.

class AnalyseLoudnessTrace : public AnalyseRunTest,
                             public testing::WithParamInterface<std::pair<int, const char*>> {};

void ExpectLufs(const std::optional<double>& value, double expected, double at) {
  ASSERT_TRUE(value.has_value()) << "empty at " << at << " s";
  EXPECT_NEAR(*value, expected, 0.1) << "at " << at << " s";
}

TEST_P(AnalyseLoudnessTrace, EachRowReadsTheWindowsAtItsTime) {
  const auto [rate, ballistics] = GetParam();
  const QString path = Sound(QStringLiteral("trace.wav"),
                             Float + QStringList{QStringLiteral("--rate"), QString::number(rate),
                                                 QStringLiteral("silence:1"), Tone(-23, 4)});
  const std::vector<TraceLine> rows =
      Trace(path, {QStringLiteral("--ballistics"), QString::fromLatin1(ballistics)});
  // 400 rows of the file; the IIa ballistics' buffers at 44.1 kHz end 6.8 ms after it, one row
  // more, which holds the windows as of the file's end.
  ASSERT_EQ(rows.size(), rate == 44100 && ballistics == std::string("iec-iia") ? 401u : 400u);
  ASSERT_TRUE(rows[399].MomentaryLufs.has_value());
  for (std::size_t i = 400; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].MomentaryLufs, rows[399].MomentaryLufs);
    EXPECT_EQ(rows[i].ShortTermLufs, rows[399].ShortTermLufs);
  }
  // Half the 400 ms window filled with the tone: 3 dB below it; two thirds of the 3 s: 1.76 dB.
  const double halfWindow = -23.0 + 10.0 * std::log10(0.5);
  const double twoThirds = -23.0 + 10.0 * std::log10(2.0 / 3.0);
  for (const TraceLine& row : rows) {
    const double t = row.Seconds;
    for (const double at : {1.0125, 1.2, 3.0, 5.0}) {
      if (std::abs(t - at) > 1e-9) continue;
      Record("momentary_lufs at " + std::to_string(at), row.MomentaryLufs);
      Record("short_term_lufs at " + std::to_string(at), row.ShortTermLufs);
    }
    // Over silence the momentary window is undefined; the short-term one until it has filled.
    EXPECT_EQ(row.MomentaryLufs.has_value(), t > 1.0 + 1e-9) << "at " << t << " s";
    EXPECT_EQ(row.ShortTermLufs.has_value(), t >= 3.0 - 1e-9) << "at " << t << " s";
    if (std::abs(t - 1.2) < 1e-9) ExpectLufs(row.MomentaryLufs, halfWindow, t);
    if (t >= 1.4 - 1e-9) ExpectLufs(row.MomentaryLufs, -23.0, t);
    if (std::abs(t - 3.0) < 1e-9) ExpectLufs(row.ShortTermLufs, twoThirds, t);
    if (t >= 4.0 - 1e-9) ExpectLufs(row.ShortTermLufs, -23.0, t);
  }
}

// After the sound stops the windows hold the K-weighting's decaying tail: no row shows it (the
// trace once wrote it down to -3230 LUFS). Each window is empty from the row at which its loudness
// falls under the -70 LUFS gate: 400 ms and 3 s after the stop.
TEST_F(AnalyseRunTest, TheTracesWindowsAreEmptyOnceTheyFallUnderTheGate) {
  const QString path =
      Sound(QStringLiteral("stop.wav"), Float + QStringList{Tone(-23, 2), QStringLiteral("silence:4")});
  const std::vector<TraceLine> rows = Trace(path);
  ASSERT_EQ(rows.size(), 480u);
  for (const TraceLine& row : rows) {
    for (const auto& window : {row.MomentaryLufs, row.ShortTermLufs}) {
      if (window) {
        EXPECT_GE(*window, -70.0) << "at " << row.Seconds << " s";
      }
    }
    const double sinceStop = row.Seconds - 2.0;
    if (sinceStop > 0.4 + 1e-9) {
      EXPECT_FALSE(row.MomentaryLufs.has_value()) << row.Seconds;
    }
    if (sinceStop > 3.0 + 1e-9) {
      EXPECT_FALSE(row.ShortTermLufs.has_value()) << row.Seconds;
    }
    if (sinceStop > 0.0 && sinceStop < 0.39) {
      EXPECT_TRUE(row.MomentaryLufs.has_value()) << row.Seconds;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, AnalyseLoudnessTrace,
                         testing::Values(std::pair<int, const char*>{48000, "classic"},
                                         std::pair<int, const char*>{44100, "classic"},
                                         std::pair<int, const char*>{44100, "iec-iia"}),
                         [](const auto& info) {
                           return std::to_string(info.param.first) +
                                  (info.param.second == std::string("classic") ? "Classic"
                                                                               : "IecIIa");
                         });

}  // namespace
}  // namespace ppm::test
