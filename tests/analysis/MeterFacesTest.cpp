// Every broadcaster's meter through `ppm-meter --analyse --meter NAME --json` (and --trace) on
// files generated here, against each meter's published figures (design notes' table of faces):
//  - every meter: a steady 1 kHz tone at the calibration level reads the alignment mark
//    (ppm_max_db 0 within +-0.2 dB), tones 6 and 12 dB above and below read 6 and 12 dB above and
//    below (+-0.3 dB; the VU -12, -6 and +2, its scale ending at +3), and the face's own reading,
//    in the JSON and in the trace;
//  - EBU (IEC 60268-10 Type IIb, EBU Tech 3205): bursts of a 5 kHz tone that reads +8 steady, of
//    100 / 10 / 5 / 1.5 ms, and 0.5 ms of 10 kHz, read +8 +-0.5, +6 +-0.5, +4 +-0.75, -1 +-1,
//    -9 +-2; +12 falls to -12 in 2.8 +-0.3 s;
//  - DIN (DIN 45406 as RTW states it) and Nordic (N9): a 5 ms burst of 5 kHz reads 2 dB below the
//    steady reading (+-0.5), 10 ms 1 dB below (+-0.5); 20 dB of fall in 1.5 +-0.15 s (DIN) and
//    1.7 +-0.2 s (Nordic);
//  - VU (ANSI C16.5 / IEC 60268-17, as Fons Adriaensen summarises it): 99 % of the steady reading
//    300 +-30 ms after a tone starts, an overshoot of 1 to 1.5 %.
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

QString Seconds(double s) { return QString::number(s, 'g', 10); }
QString SineOf(double hz, double dbfs, double seconds) {
  return QStringLiteral("sine:%1:%2:%3").arg(hz).arg(dbfs).arg(Seconds(seconds));
}
QString SilenceOf(double seconds) { return QStringLiteral("silence:") + Seconds(seconds); }

QStringList MeterOptions(const char* meter, double calibrationDb) {
  return {QStringLiteral("--meter"), QString::fromLatin1(meter), QStringLiteral("--calibration"),
          QString::number(calibrationDb)};
}

struct SteadyCase {
  const char* Meter;
  double ToneDb;       // relative to the calibration level
  double FaceReading;  // what the face reads: mark number, dB on its scale, VU
};

void PrintTo(const SteadyCase& c, std::ostream* out) { *out << c.Meter << " " << c.ToneDb; }

class AnalyseMeterSteady : public AnalyseRunTest, public testing::WithParamInterface<SteadyCase> {};

TEST_P(AnalyseMeterSteady, AToneReadsItsLevelAgainstTheCalibration) {
  const SteadyCase& c = GetParam();
  constexpr double Calibration = -18.0;  // EBU R 68's line-up level
  const QString path =
      Sound(QStringLiteral("steady.wav"), {SineOf(1000.0, Calibration + c.ToneDb, 3.0)});
  const QJsonObject analysis = Json(path, MeterOptions(c.Meter, Calibration));
  EXPECT_EQ(analysis.value(QStringLiteral("meter")).toString(), QString::fromLatin1(c.Meter));
  const JsonDial dial = Dial(analysis, 0);
  ASSERT_TRUE(dial.ReadingDb.has_value());
  EXPECT_NEAR(*dial.ReadingDb, c.ToneDb, c.ToneDb == 0.0 ? 0.2 : 0.3);
  const QJsonValue onFace = analysis.value(QStringLiteral("dials")).toArray().at(0).toObject().value(
      QStringLiteral("face_max"));
  ASSERT_TRUE(onFace.isDouble());
  EXPECT_NEAR(onFace.toDouble(), c.FaceReading, 0.3);
  // The trace reads the steady needle on the face's own scale too, row by row.
  const std::vector<TraceLine> rows = Trace(path, MeterOptions(c.Meter, Calibration));
  ASSERT_FALSE(rows.empty());
  ASSERT_TRUE(rows.back().FaceA.has_value());
  EXPECT_NEAR(*rows.back().FaceA, c.FaceReading, 0.3);
  EXPECT_NEAR(rows.back().ReadingA, c.ToneDb, c.ToneDb == 0.0 ? 0.2 : 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Meters, AnalyseMeterSteady,
    testing::Values(
        // The BBC's marks are 4 dB apart from mark 2 up: mark 4 at the calibration.
        SteadyCase{"bbc", 0.0, 4.0}, SteadyCase{"bbc-iia", 0.0, 4.0},
        SteadyCase{"bbc-iia", 12.0, 7.0}, SteadyCase{"bbc-iia", -6.0, 2.5},
        // TEST at the calibration, the scale in dB either side of it.
        SteadyCase{"ebu", 0.0, 0.0}, SteadyCase{"ebu", 6.0, 6.0}, SteadyCase{"ebu", -12.0, -12.0},
        SteadyCase{"ebu", 12.0, 12.0}, SteadyCase{"ebu", -6.0, -6.0},
        // 0 dB DIN is 9 dB above the line-up level: the calibration reads -9.
        SteadyCase{"din", 0.0, -9.0}, SteadyCase{"din", 6.0, -3.0}, SteadyCase{"din", -12.0, -21.0},
        SteadyCase{"din", 12.0, 3.0}, SteadyCase{"din", -6.0, -15.0},
        SteadyCase{"nordic", 0.0, 0.0}, SteadyCase{"nordic", 6.0, 6.0},
        SteadyCase{"nordic", -12.0, -12.0}, SteadyCase{"nordic", 12.0, 12.0},
        SteadyCase{"nordic", -6.0, -6.0},
        SteadyCase{"vu", 0.0, 0.0}, SteadyCase{"vu", 2.0, 2.0}, SteadyCase{"vu", -6.0, -6.0},
        SteadyCase{"vu", -12.0, -12.0}),
    [](const testing::TestParamInfo<SteadyCase>& info) {
      std::string name(info.param.Meter);
      std::erase(name, '-');
      const double db = info.param.ToneDb;
      return name + (db < 0 ? "Minus" : "Plus") + std::to_string(static_cast<int>(std::abs(db)));
    });

struct BurstCase {
  const char* Name;
  const char* Meter;
  double Hz;
  double Seconds;  // the burst's length
  double Reads;    // dB relative to the steady reading of the same tone
  double Tolerance;
};

void PrintTo(const BurstCase& c, std::ostream* out) { *out << c.Name; }

class AnalyseMeterBursts : public AnalyseRunTest, public testing::WithParamInterface<BurstCase> {};

TEST_P(AnalyseMeterBursts, ABurstReadsBelowTheSteadyToneAsTheStandardSays) {
  const BurstCase& c = GetParam();
  constexpr double Calibration = -20.0;
  constexpr double ToneDb = -12.0;  // +8 over the calibration: Tech 3205's steady reading
  const QString steadyPath = Sound(QStringLiteral("steady.wav"), {SineOf(c.Hz, ToneDb, 2.0)});
  const QString burstPath = Sound(QStringLiteral("burst.wav"),
                                  {SilenceOf(0.5), SineOf(c.Hz, ToneDb, c.Seconds), SilenceOf(1.0)});
  const std::optional<double> steady =
      Dial(Json(steadyPath, MeterOptions(c.Meter, Calibration)), 0).ReadingDb;
  const std::optional<double> burst =
      Dial(Json(burstPath, MeterOptions(c.Meter, Calibration)), 0).ReadingDb;
  ASSERT_TRUE(steady && burst);
  EXPECT_NEAR(*steady, 8.0, 0.5) << "the steady tone";
  EXPECT_NEAR(*burst - *steady, c.Reads, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Standards, AnalyseMeterBursts,
    testing::Values(
        // EBU Tech 3205 (Type IIb): against the steady +8.
        BurstCase{"Ebu100ms", "ebu", 5000.0, 0.100, 0.0, 0.5},
        BurstCase{"Ebu10ms", "ebu", 5000.0, 0.010, -2.0, 0.5},
        BurstCase{"Ebu5ms", "ebu", 5000.0, 0.005, -4.0, 0.75},
        BurstCase{"Ebu1500us", "ebu", 5000.0, 0.0015, -9.0, 1.0},
        BurstCase{"Ebu500usOf10kHz", "ebu", 10000.0, 0.0005, -17.0, 2.0},
        // DIN 45406 and Nordic N9 (Type I).
        BurstCase{"Din5ms", "din", 5000.0, 0.005, -2.0, 0.5},
        BurstCase{"Din10ms", "din", 5000.0, 0.010, -1.0, 0.5},
        BurstCase{"Nordic5ms", "nordic", 5000.0, 0.005, -2.0, 0.5},
        BurstCase{"Nordic10ms", "nordic", 5000.0, 0.010, -1.0, 0.5}),
    [](const testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.Name); });

// The time at which the trace's falling reading first passes below `level` (dB), after `from`.
std::optional<double> FallsBelow(const std::vector<TraceLine>& rows, double level, double from) {
  for (const TraceLine& row : rows) {
    if (row.Seconds > from && row.ReadingA < level) return row.Seconds;
  }
  return std::nullopt;
}

struct FallCase {
  const char* Meter;
  double FromDb;
  double ToDb;
  double Seconds;
  double Tolerance;
};

void PrintTo(const FallCase& c, std::ostream* out) { *out << c.Meter; }

class AnalyseMeterFall : public AnalyseRunTest, public testing::WithParamInterface<FallCase> {};

TEST_P(AnalyseMeterFall, FallsAsTheStandardSays) {
  const FallCase& c = GetParam();
  constexpr double Calibration = -24.0;
  const QString path = Sound(QStringLiteral("fall.wav"),
                             {SineOf(1000.0, Calibration + c.FromDb, 2.0), SilenceOf(4.0)});
  const std::vector<TraceLine> rows = Trace(path, MeterOptions(c.Meter, Calibration));
  const std::optional<double> start = FallsBelow(rows, c.FromDb - 0.1, 1.9);
  const std::optional<double> end = FallsBelow(rows, c.ToDb, 1.9);
  ASSERT_TRUE(start && end);
  EXPECT_NEAR(*end - 2.0, c.Seconds, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Standards, AnalyseMeterFall,
                         testing::Values(FallCase{"ebu", 12.0, -12.0, 2.8, 0.3},
                                         FallCase{"din", 0.0, -20.0, 1.5, 0.15},
                                         FallCase{"nordic", 0.0, -20.0, 1.7, 0.2}),
                         [](const testing::TestParamInfo<FallCase>& info) {
                           return std::string(info.param.Meter);
                         });

// The VU: a tone from silence reaches 99 % of its steady reading (-0.087 dB) 300 +-30 ms after it
// starts, and overshoots it by 1 to 1.5 % (+0.086 to +0.129 dB).
TEST_F(AnalyseRunTest, TheVuRisesTo99PercentIn300MsAndOvershootsByOneToOneAndAHalfPercent) {
  constexpr double Calibration = -18.0;
  const QString path =
      Sound(QStringLiteral("vu.wav"), {SilenceOf(0.5), SineOf(1000.0, Calibration, 2.5)});
  const std::vector<TraceLine> rows = Trace(path, MeterOptions("vu", Calibration));
  double steady = -HUGE_VAL;
  for (const TraceLine& row : rows) {
    if (row.Seconds > 2.5 && row.Seconds <= 3.0) steady = row.ReadingA;
  }
  ASSERT_NEAR(steady, 0.0, 0.2);
  std::optional<double> reached;
  double highest = -HUGE_VAL;
  for (const TraceLine& row : rows) {
    if (!reached && row.ReadingA >= steady + 20.0 * std::log10(0.99)) reached = row.Seconds - 0.5;
    highest = std::max(highest, row.ReadingA);
  }
  ASSERT_TRUE(reached.has_value());
  EXPECT_NEAR(*reached, 0.300, 0.030);
  EXPECT_GE(highest - steady, 20.0 * std::log10(1.01) - 0.005);
  EXPECT_LE(highest - steady, 20.0 * std::log10(1.015) + 0.005);
}

}  // namespace
}  // namespace ppm::test
