// The IEC 60268-10 Type IIa ballistics (the BBC PPM) through the file analysis, against the
// standard's own figures: the 5 kHz tone-burst table, the fall of 24 dB in 2.8 s, and steady tones
// that read their level on the scale.
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

const QStringList IecIIa{QStringLiteral("--ballistics"), QStringLiteral("iec-iia")};

QString Number(double value) { return QString::number(value, 'g', 10); }

// A 5 kHz tone whose crest is at the level that reads mark 6 steady (-12 dBFS reads mark 4).
const double BurstCrestDbfs = -12.0 + Mark6Decibels;

// A burst of this length against the steady reading, the standard's table.
struct BurstCase {
  const char* Name;
  double Milliseconds;
  double ReadingDb;  // relative to the steady reading
  double Tolerance;
};

std::ostream& operator<<(std::ostream& os, const BurstCase& c) { return os << c.Name; }

class IecBurst : public AnalyseRunTest, public testing::WithParamInterface<BurstCase> {};

TEST_P(IecBurst, ReadsTheStandardsFigureAgainstTheSteadyTone) {
  const BurstCase& c = GetParam();
  const QString tone = QStringLiteral("sine:5000:%1:").arg(Number(BurstCrestDbfs));
  const QString steady = Sound(QStringLiteral("steady.wav"), {tone + QStringLiteral("2")});
  // Each burst alone in its file, from a zero crossing, with silence before and after it.
  const QString burst = Sound(
      QStringLiteral("burst.wav"),
      {QStringLiteral("silence:0.5"), tone + Number(c.Milliseconds / 1000.0) + QStringLiteral(":0"),
       QStringLiteral("silence:1")});
  const std::optional<double> steadyDb = Dial(Json(steady, IecIIa), 0).ReadingDb;
  const JsonDial burstDial = Dial(Json(burst, IecIIa), 0);
  ASSERT_TRUE(steadyDb.has_value());
  ASSERT_TRUE(burstDial.ReadingDb.has_value());
  EXPECT_NEAR(*burstDial.ReadingDb - *steadyDb, c.ReadingDb, c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(BurstTable, IecBurst,
                         testing::Values(BurstCase{"Burst100ms", 100.0, 0.0, 0.5},
                                         BurstCase{"Burst10ms", 10.0, -2.0, 0.5},
                                         BurstCase{"Burst5ms", 5.0, -4.0, 0.75},
                                         BurstCase{"Burst1_5ms", 1.5, -9.0, 1.0},
                                         BurstCase{"Burst0_5ms", 0.5, -17.0, 2.0}),
                         [](const testing::TestParamInfo<BurstCase>& info) {
                           return std::string(info.param.Name);
                         });

// The time at which the falling trace passes through level, interpolated between its rows, looking
// from the row at or after `from` seconds; nothing if it never does.
std::optional<double> FallsThrough(const std::vector<TraceLine>& rows, double level, double from) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].Seconds < from) continue;
    const TraceLine& before = rows[i - 1];
    const TraceLine& after = rows[i];
    if (before.ReadingA >= level && after.ReadingA < level) {
      if (!std::isfinite(after.ReadingA)) return after.Seconds;
      const double share = (before.ReadingA - level) / (before.ReadingA - after.ReadingA);
      return before.Seconds + share * (after.Seconds - before.Seconds);
    }
  }
  return std::nullopt;
}

class IecFall : public AnalyseRunTest {};

TEST_F(IecFall, FallsFromPlus12ToMinus12InTwoPointEightSeconds) {
  // At -18 dBFS to mark 4, +12 dB is a tone 6 dB below full scale.
  const QString path = Sound(QStringLiteral("fall.wav"),
                             {QStringLiteral("sine:1000:-6:1"), QStringLiteral("silence:4")});
  const std::vector<TraceLine> rows =
      Trace(path, IecIIa + QStringList{QStringLiteral("--calibration"), QStringLiteral("-18")});
  ASSERT_EQ(rows.size(), 400u);  // 5 s, one row per 12.5 ms
  // The tone stops at 1 s; a reading that settled just below +12 starts its fall there.
  const double top = FallsThrough(rows, 12.0, 1.0).value_or(1.0);
  const std::optional<double> bottom = FallsThrough(rows, -12.0, 1.0);
  ASSERT_TRUE(bottom.has_value());
  EXPECT_NEAR(*bottom - top, 2.8, 0.3);
}

class IecSteadyTone : public AnalyseRunTest, public testing::WithParamInterface<double> {};

TEST_P(IecSteadyTone, ReadsItsLevelOnTheScale) {
  const double overMark4 = GetParam();
  // At -18 dBFS to mark 4 the loudest, +12 dB, stays 6 dB below full scale.
  const QString path = Sound(QStringLiteral("steady.wav"),
                             {QStringLiteral("sine:1000:%1:1").arg(Number(-18.0 + overMark4))});
  const QJsonObject analysis =
      Json(path, IecIIa + QStringList{QStringLiteral("--calibration"), QStringLiteral("-18")});
  for (const int dial : {0, 1}) {
    const std::optional<double> reading = Dial(analysis, dial).ReadingDb;
    ASSERT_TRUE(reading.has_value());
    EXPECT_NEAR(*reading, overMark4, 0.3);
  }
}

INSTANTIATE_TEST_SUITE_P(MinusTwelveToPlusTwelve, IecSteadyTone,
                         testing::Values(-12.0, -8.0, -4.0, 0.0, 4.0, 8.0, 12.0),
                         [](const testing::TestParamInfo<double>& info) {
                           const int db = static_cast<int>(info.param);
                           return (db < 0 ? std::string("Minus") : std::string("Plus")) +
                                  std::to_string(std::abs(db)) + "dB";
                         });

}  // namespace
}  // namespace ppm::test
