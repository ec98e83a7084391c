// `ppm-meter --analyse PATH...` on several files and folders, run for real: verdicts and exit
// statuses just inside and just outside each limit, the order, the bad entries of a folder, the
// jobs, the JSON Lines and CSV, and the loudness of all files gated as one programme.

#include <QDir>
#include <QJsonArray>
#include <QFile>
#include <cmath>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

const QString Analyse = QStringLiteral("--analyse");

// A 1 kHz tone on both channels reads its crest level in LUFS (EBU Tech 3341's -23 dBFS
// tone reads -23.0), and its true peak is its crest: one tone sets both figures.
struct VerdictCase {
  const char* Name;
  double CrestDbfs;
  QStringList Limits;
  int ExitStatus;
  QStringList Segments = {};  // the file's sound where one tone does not set the figures
  QString Reason = {};        // a failure's reason, in part
};

std::ostream& operator<<(std::ostream& os, const VerdictCase& c) { return os << c.Name; }

class Verdicts : public AnalyseRunTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(Verdicts, PassOrFailByTheLimit) {
  const VerdictCase& c = GetParam();
  const QString tone = Sound(QStringLiteral("tone.wav"),
                             c.Segments.isEmpty()
                                 ? QStringList{QStringLiteral("sine:1000:%1:5").arg(c.CrestDbfs)}
                                 : c.Segments);
  const ProgramRun run = Run(QStringList{Analyse, tone, QStringLiteral("--json")} + c.Limits);
  EXPECT_EQ(run.ExitStatus, c.ExitStatus) << run.Errors.toStdString();
  const QJsonObject object = QJsonDocument::fromJson(run.Output.toUtf8()).object();
  EXPECT_EQ(object.value(QStringLiteral("verdict")).toString(),
            c.ExitStatus == 0 ? QStringLiteral("pass") : QStringLiteral("fail"));
  const QJsonArray reasons = object.value(QStringLiteral("reasons")).toArray();
  EXPECT_EQ(reasons.isEmpty(), c.ExitStatus == 0) << run.Output.toStdString();
  if (!c.Reason.isEmpty()) {
    ASSERT_EQ(reasons.size(), 1) << run.Output.toStdString();
    EXPECT_TRUE(reasons.at(0).toString().contains(c.Reason)) << run.Output.toStdString();
  }
  // The table of one file says the same.
  const ProgramRun table = Run(QStringList{Analyse, tone} + c.Limits);
  EXPECT_EQ(table.ExitStatus, c.ExitStatus);
  EXPECT_TRUE(table.Output.contains(c.ExitStatus == 0 ? QStringLiteral("pass")
                                                      : QStringLiteral("fail")))
      << table.Output.toStdString();
}

const QStringList Ebu{QStringLiteral("--delivery"), QStringLiteral("ebu-r128")};
const QStringList EbuShort{QStringLiteral("--delivery"), QStringLiteral("ebu-r128-s1")};
QStringList House(const char* maxRange) {
  return {QStringLiteral("--target"),        QStringLiteral("-23"),
          QStringLiteral("--tolerance"),     QStringLiteral("5"),
          QStringLiteral("--max-true-peak"), QStringLiteral("0"),
          QStringLiteral("--max-lra"),       QString::fromLatin1(maxRange)};
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Verdicts,
    testing::Values(
        VerdictCase{"EbuQuietInside", -23.9, {QStringLiteral("--delivery"), QStringLiteral("ebu-r128")}, 0},
        VerdictCase{"EbuQuietOutside", -24.1, {QStringLiteral("--delivery"), QStringLiteral("ebu-r128")}, 3},
        VerdictCase{"EbuLoudInside", -22.1, {QStringLiteral("--delivery"), QStringLiteral("ebu-r128")}, 0},
        VerdictCase{"EbuLoudOutside", -21.9, {QStringLiteral("--delivery"), QStringLiteral("ebu-r128")}, 3},
        VerdictCase{"AtscInside", -25.9, {QStringLiteral("--delivery"), QStringLiteral("atsc-a85")}, 0},
        VerdictCase{"AtscOutside", -26.1, {QStringLiteral("--delivery"), QStringLiteral("atsc-a85")}, 3},
        VerdictCase{"AtscLoudInside", -22.1, {QStringLiteral("--delivery"), QStringLiteral("atsc-a85")}, 0},
        VerdictCase{"AtscLoudOutside", -21.9, {QStringLiteral("--delivery"), QStringLiteral("atsc-a85")}, 3},
        VerdictCase{"Streaming14Inside", -14.9, {QStringLiteral("--delivery"), QStringLiteral("streaming-14")}, 0},
        VerdictCase{"Streaming14Outside", -15.1, {QStringLiteral("--delivery"), QStringLiteral("streaming-14")}, 3},
        VerdictCase{"Streaming16Inside", -16.9, {QStringLiteral("--delivery"), QStringLiteral("streaming-16")}, 0},
        VerdictCase{"Streaming16Outside", -17.1, {QStringLiteral("--delivery"), QStringLiteral("streaming-16")}, 3},
        // The true peak by a house's limits around the tone's own level: -1.1 and -0.9 dBTP
        // against -1.0.
        VerdictCase{"HousePeakInside", -1.1,
                    {QStringLiteral("--target"), QStringLiteral("-1.1"), QStringLiteral("--tolerance"),
                     QStringLiteral("1"), QStringLiteral("--max-true-peak"), QStringLiteral("-1")}, 0},
        VerdictCase{"HousePeakOutside", -0.9,
                    {QStringLiteral("--target"), QStringLiteral("-1.1"), QStringLiteral("--tolerance"),
                     QStringLiteral("1"), QStringLiteral("--max-true-peak"), QStringLiteral("-1")}, 3},
        // EBU R 128's true peak of -1 dBTP: a programme at -23 LUFS with one cycle of 1 kHz
        // (1 ms, which moves the integrated loudness by some 0.1 LU) crested at -1.1 or -0.9.
        VerdictCase{"EbuPeakInside", 0, Ebu, 0,
                    {QStringLiteral("sine:1000:-23:5"), QStringLiteral("sine:1000:-1.1:0.001"),
                     QStringLiteral("sine:1000:-23:5")}},
        VerdictCase{"EbuPeakOutside", 0, Ebu, 3,
                    {QStringLiteral("sine:1000:-23:5"), QStringLiteral("sine:1000:-0.9:0.001"),
                     QStringLiteral("sine:1000:-23:5")},
                    QStringLiteral("true peak")},
        // The short form's -23 LUFS within 0.5 LU, and its short-term maximum of -18 LUFS: 20 s
        // at -25 then 3.2 s at -17.5 read -22.9 integrated, the short-term -17.5 (fails); at
        // -18.2, -23.2 and -18.2 (passes).
        VerdictCase{"ShortFormInside", -23.0, EbuShort, 0},
        VerdictCase{"ShortFormQuiet", -23.6, EbuShort, 3, {}, QStringLiteral("integrated")},
        VerdictCase{"ShortFormShortTermOutside", 0, EbuShort, 3,
                    {QStringLiteral("sine:1000:-25:20"), QStringLiteral("sine:1000:-17.5:3.2")},
                    QStringLiteral("short-term")},
        VerdictCase{"ShortFormShortTermInside", 0, EbuShort, 0,
                    {QStringLiteral("sine:1000:-25:20"), QStringLiteral("sine:1000:-18.2:3.2")}},
        // A range of about 10 LU (10 s at -20, then 10 s at -30) against a house's 5 and 15.
        VerdictCase{"HouseRangeOutside", 0, House("5"), 3,
                    {QStringLiteral("sine:1000:-20:10"), QStringLiteral("sine:1000:-30:10")},
                    QStringLiteral("range")},
        VerdictCase{"HouseRangeInside", 0, House("15"), 0,
                    {QStringLiteral("sine:1000:-20:10"), QStringLiteral("sine:1000:-30:10")}}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.Name); });

class ManyFiles : public AnalyseRunTest {
 protected:
  // A folder of good files among a truncated one, a text file, a broken link and a loop.
  QString Library() {
    QDir(Folder.path()).mkpath(QStringLiteral("lib/sub"));
    Sound(QStringLiteral("lib/b.wav"), {QStringLiteral("sine:1000:-20:4")});
    Sound(QStringLiteral("lib/sub/a.wav"), {QStringLiteral("sine:1000:-26:2")});
    const QString whole = Sound(QStringLiteral("whole.wav"), {QStringLiteral("sine:1000:-23:2")});
    // The same file cut to half its length, its header left claiming the whole.
    QFile in(whole);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QFile out(PathOf(QStringLiteral("lib/c.wav")));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(44 + (bytes.size() - 44) / 2));
    out.close();
    QFile text(PathOf(QStringLiteral("lib/notes.txt")));
    EXPECT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("notes\n");
    text.close();
    QFile::link(QStringLiteral("nothing.wav"), PathOf(QStringLiteral("lib/broken.wav")));
    QFile::link(QStringLiteral(".."), PathOf(QStringLiteral("lib/sub/loop")));
    return PathOf(QStringLiteral("lib"));
  }
};

TEST_F(ManyFiles, AFolderReportsEveryFileAndNamesEveryBadOne) {
  const QString library = Library();
  const QString missing = PathOf(QStringLiteral("missing.wav"));
  const ProgramRun run = Run({Analyse, library, missing, QStringLiteral("--json"),
                              QStringLiteral("--delivery"), QStringLiteral("ebu-r128")});
  EXPECT_EQ(run.ExitStatus, 1);
  const QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  std::vector<QJsonObject> objects;
  for (const QString& line : lines) {
    QJsonParseError error{};
    objects.push_back(QJsonDocument::fromJson(line.toUtf8(), &error).object());
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
  }
  ASSERT_EQ(objects.size(), 6U) << run.Output.toStdString();
  const QStringList files{library + "/b.wav", library + "/broken.wav", library + "/c.wav",
                          library + "/sub/a.wav", missing};
  const QStringList verdicts{"fail", "error", "fail", "fail", "error"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(objects[i].value("file").toString(), files[i]);
    EXPECT_EQ(objects[i].value("verdict").toString(), verdicts[i]) << i;
  }
  EXPECT_TRUE(objects[2].value("reasons").toArray().at(0).toString().startsWith(
      "the file ends after 48000 frames (1.000 s) of the 96000 (2.000 s)"));
  const QJsonObject summary = objects[5].value("summary").toObject();
  EXPECT_EQ(summary.value("files").toInt(), 5);
  EXPECT_EQ(summary.value("failed").toInt(), 3);
  EXPECT_EQ(summary.value("errors").toInt(), 2);
  for (const QString& named : {QStringLiteral("notes.txt: left out"), QStringLiteral("loop: left out"),
                               QStringLiteral("broken.wav: a symbolic link to nothing"),
                               QStringLiteral("c.wav: the file ends after 48000 frames"),
                               missing + QStringLiteral(": ")}) {
    EXPECT_TRUE(run.Errors.contains(named)) << named.toStdString() << " in " << run.Errors.toStdString();
  }
  // No terminal: no progress line.
  EXPECT_FALSE(run.Errors.contains(QStringLiteral(" files"))) << run.Errors.toStdString();
}

TEST_F(ManyFiles, JobsChangeNothingButTheTime) {
  const QString library = Library();
  const ProgramRun one = Run({Analyse, library, QStringLiteral("--jobs"), QStringLiteral("1")});
  const ProgramRun four = Run({Analyse, library, QStringLiteral("--jobs"), QStringLiteral("4")});
  EXPECT_EQ(one.ExitStatus, 1);
  EXPECT_EQ(one.Output, four.Output);
  EXPECT_EQ(one.Errors, four.Errors);
  const ProgramRun csv = Run({Analyse, library, QStringLiteral("--csv")});
  const QStringList rows = csv.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(rows.size(), 5);
  EXPECT_TRUE(rows[0].startsWith(QStringLiteral("file,verdict,difference_lu,integrated_lufs,")));
  for (const QString& row : rows) EXPECT_EQ(row.count(QLatin1Char(',')), 18) << row.toStdString();
}

// Two steady tones gated as one programme: every block of both passes both gates, so the
// loudness is that of the mean of their energies weighted by their lengths (ITU-R BS.1770-4).
TEST_F(ManyFiles, AllFilesAsOneProgramme) {
  const QString loud = Sound(QStringLiteral("loud.wav"), {QStringLiteral("sine:1000:-20:6")});
  const QString quiet = Sound(QStringLiteral("quiet.wav"), {QStringLiteral("sine:1000:-26:2")});
  const ProgramRun run = Run({Analyse, loud, quiet, QStringLiteral("--json")});
  EXPECT_EQ(run.ExitStatus, 0) << run.Errors.toStdString();
  const QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  const auto integrated = [&lines](int line) {
    return QJsonDocument::fromJson(lines[line].toUtf8()).object().value("loudness").toObject()
        .value("integrated_lufs").toDouble();
  };
  // Each file's own blocks: 6 s hold 57 blocks of 400 ms every 100 ms, 2 s hold 17.
  const double energy = (57.0 * std::pow(10.0, integrated(0) / 10.0) +
                         17.0 * std::pow(10.0, integrated(1) / 10.0)) / 74.0;
  const QJsonObject summary =
      QJsonDocument::fromJson(lines[2].toUtf8()).object().value("summary").toObject();
  EXPECT_NEAR(summary.value("integrated_lufs").toDouble(), 10.0 * std::log10(energy), 0.01);
  EXPECT_TRUE(summary.value("passed").toInt() == 0 && summary.value("files").toInt() == 2);
}

TEST_F(ManyFiles, LimitsGivenTwoWaysAreAUsageError) {
  const QString tone = Sound(QStringLiteral("tone.wav"), {QStringLiteral("sine:1000:-23:1")});
  for (const QStringList& limits :
       {QStringList{"--delivery", "ebu-r128", "--target", "-23"}, QStringList{"--target", "-23"},
        QStringList{"--delivery", "loud"}, QStringList{"--jobs", "0"}}) {
    const ProgramRun run = Run(QStringList{Analyse, tone} + limits);
    EXPECT_EQ(run.ExitStatus, 2) << limits.join(' ').toStdString();
    EXPECT_EQ(run.Errors.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Usage: ppm-meter [options]"));
  }
}

}  // namespace
}  // namespace ppm::test
