// The file analysis as a command: the files it reads (formats, channels, rates), the choices it
// takes from the command line and from the stored settings, its reports, and its failures, each
// with its exit status and its message.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

const QString Analyse = QStringLiteral("--analyse");
const QStringList Fade{QStringLiteral("--fade"), QStringLiteral("0.05")};
// A tone on both channels whose samples and readings every case below can compare.
const QString Tone = QStringLiteral("sine:1000:-10:1");

void ExpectNear(const std::optional<double>& measured, double expected, double tolerance) {
  ASSERT_TRUE(measured.has_value());
  EXPECT_NEAR(*measured, expected, tolerance);
}

class AnalyseFiles : public AnalyseRunTest {};

TEST_F(AnalyseFiles, EveryFormatReadsTheSameSamples) {
  const QJsonObject wav = Json(Sound(QStringLiteral("tone.wav"), {Tone}));
  EXPECT_EQ(wav.value(QStringLiteral("rate")).toInt(), 48000);
  EXPECT_EQ(wav.value(QStringLiteral("frames")).toInt(), 48000);
  EXPECT_EQ(wav.value(QStringLiteral("ballistics")).toString(), QStringLiteral("classic"));
  EXPECT_EQ(wav.value(QStringLiteral("calibration_db")).toDouble(), -12.0);
  const JsonDial reference = Dial(wav, 0);
  EXPECT_EQ(reference.Name, QStringLiteral("A"));
  EXPECT_EQ(Dial(wav, 1).Name, QStringLiteral("B"));
  ExpectNear(reference.SamplePeak, -10.0, 0.01);
  for (const QString& format : {QStringLiteral("float"), QStringLiteral("flac")}) {
    const JsonDial dial = Dial(
        Json(Sound(format + QStringLiteral(".sound"), {QStringLiteral("--format"), format, Tone})),
        0);
    EXPECT_EQ(dial.SamplePeak, reference.SamplePeak) << format.toStdString();
    EXPECT_EQ(dial.TruePeak, reference.TruePeak) << format.toStdString();
    EXPECT_EQ(dial.ReadingDb, reference.ReadingDb) << format.toStdString();
  }
  // Lossy: near the same levels.
  const JsonDial vorbis = Dial(
      Json(Sound(QStringLiteral("tone.ogg"),
                 Fade + QStringList{QStringLiteral("--format"), QStringLiteral("vorbis"), Tone})),
      0);
  ExpectNear(vorbis.SamplePeak, -10.0, 0.3);
}

// "-" reads standard input: a WAV and an Ogg stream from a pipe read as their files do; a FLAC
// stream, which libsndfile must seek in, fails with a line that says to give a file.
TEST_F(AnalyseFiles, StandardInputReadsAWavOrOggStreamAndSaysAFlacOneNeedsAFile) {
  const auto bytes = [](const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  };
  const QString wav = Sound(QStringLiteral("tone.wav"), {Tone});
  const QString ogg = Sound(QStringLiteral("tone.ogg"),
                            Fade + QStringList{QStringLiteral("--format"), QStringLiteral("vorbis"), Tone});
  for (const QString& path : {wav, ogg}) {
    const QByteArray stream = bytes(path);
    const ProgramRun piped =
        Run({QStringLiteral("--analyse"), QStringLiteral("-"), QStringLiteral("--json")}, &stream);
    EXPECT_EQ(piped.ExitStatus, 0) << piped.Errors.toStdString();
    const ProgramRun named = Run({QStringLiteral("--analyse"), path, QStringLiteral("--json")});
    // The same report but for the file's name.
    EXPECT_EQ(piped.Output.section(QLatin1Char(','), 1), named.Output.section(QLatin1Char(','), 1))
        << path.toStdString();
    EXPECT_TRUE(piped.Output.startsWith(QStringLiteral("{\"file\": \"-\",")));
  }
  const QByteArray flac = bytes(Sound(QStringLiteral("tone.flac"),
                                      {QStringLiteral("--format"), QStringLiteral("flac"), Tone}));
  const ProgramRun piped = Run({QStringLiteral("--analyse"), QStringLiteral("-")}, &flac);
  EXPECT_EQ(piped.ExitStatus, 1);
  EXPECT_TRUE(piped.Output.isEmpty());
  EXPECT_TRUE(piped.Errors.contains(QStringLiteral("needs a file"))) << piped.Errors.toStdString();
}

TEST_F(AnalyseFiles, AMonoFileShowsItsChannelOnBothDials) {
  const QJsonObject mono = Json(
      Sound(QStringLiteral("mono.wav"), {QStringLiteral("--channels"), QStringLiteral("1"), Tone}));
  for (const int dial : {0, 1}) ExpectNear(Dial(mono, dial).SamplePeak, -10.0, 0.01);
  EXPECT_EQ(Dial(mono, 0).ReadingDb, Dial(mono, 1).ReadingDb);
}

TEST_F(AnalyseFiles, OfThreeChannelsTheDialsMeterTheFrontPairAndTheReportNamesEveryChannel) {
  const QString path = Sound(QStringLiteral("three.wav"),
                             {QStringLiteral("--channels"), QStringLiteral("3"),
                              QStringLiteral("--gains"), QStringLiteral("1,0.5,0"), Tone});
  const ProgramRun run = Run({Analyse, path});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.toStdString();
  EXPECT_TRUE(run.Output.contains(QStringLiteral("\nDials' pair  L and R (channels 1 and 2)\n")))
      << run.Output.toStdString();
  const QJsonObject analysis = Json(path);
  ExpectNear(Dial(analysis, 0).SamplePeak, -10.0, 0.01);
  ExpectNear(Dial(analysis, 1).SamplePeak, -16.02, 0.01);
  const QJsonArray channels = analysis.value(QStringLiteral("channel_levels")).toArray();
  ASSERT_EQ(channels.size(), 3);
  EXPECT_EQ(channels.at(2).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("C"));
  EXPECT_TRUE(channels.at(2).toObject().value(QStringLiteral("sample_peak_dbfs")).isNull());
}

// A file at 44.1 kHz reads as the same sound at 48 kHz does: the classic ballistics on a copy
// converted to 48 kHz, the IIa ballistics at the file's own rate; the peaks are the file's own.
class AnalyseRates : public AnalyseRunTest, public testing::WithParamInterface<const char*> {};

TEST_P(AnalyseRates, A44kFileReadsAsThe48kOne) {
  const QStringList ballistics{QStringLiteral("--ballistics"), QString::fromLatin1(GetParam())};
  const QStringList tone = Fade + QStringList{QStringLiteral("sine:1000:-10:2")};
  const QJsonObject at48k = Json(Sound(QStringLiteral("48k.wav"), tone), ballistics);
  const QString path44k =
      Sound(QStringLiteral("44k.wav"),
            QStringList{QStringLiteral("--rate"), QStringLiteral("44100")} + tone);
  const QJsonObject at44k = Json(path44k, ballistics);
  EXPECT_EQ(at44k.value(QStringLiteral("rate")).toInt(), 44100);
  EXPECT_EQ(at44k.value(QStringLiteral("frames")).toInt(), 88200);
  for (const int dial : {0, 1}) {
    const JsonDial a = Dial(at48k, dial);
    const JsonDial b = Dial(at44k, dial);
    ExpectNear(b.SamplePeak, -10.0, 0.01);
    ExpectNear(b.TruePeak, -10.0, 0.05);
    ASSERT_TRUE(a.ReadingDb.has_value());
    ExpectNear(b.ReadingDb, *a.ReadingDb, 0.3);
  }
  // A row every 12.5 ms of the file's time, whatever the rate the needles ran at.
  const std::vector<TraceLine> rows = Trace(path44k, ballistics);
  ASSERT_EQ(rows.size(), 160u);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_NEAR(rows[i].Seconds, 0.0125 * static_cast<double>(i + 1), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Ballistics, AnalyseRates, testing::Values("classic", "iec-iia"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return info.param == std::string("classic") ? "Classic" : "IecIIa";
                         });

TEST_F(AnalyseFiles, MidAndSideByTheMinus6Law) {
  // B is A at half its level: M = 3/4 A, S = 1/4 A.
  const QString path =
      Sound(QStringLiteral("ms.wav"), {QStringLiteral("--gains"), QStringLiteral("1,0.5"), Tone});
  const QJsonObject analysis = Json(path, {QStringLiteral("--dials"), QStringLiteral("ms6")});
  const JsonDial m = Dial(analysis, 0);
  const JsonDial s = Dial(analysis, 1);
  EXPECT_EQ(m.Name, QStringLiteral("M"));
  EXPECT_EQ(s.Name, QStringLiteral("S"));
  ExpectNear(m.SamplePeak, -10.0 + 20.0 * std::log10(0.75), 0.01);
  ExpectNear(s.SamplePeak, -10.0 + 20.0 * std::log10(0.25), 0.01);
}

TEST_F(AnalyseFiles, SilenceIsNullAndAnEmptyFileIsAllSilence) {
  const QJsonObject left = Json(
      Sound(QStringLiteral("left.wav"), {QStringLiteral("--gains"), QStringLiteral("1,0"), Tone}));
  const JsonDial silent = Dial(left, 1);
  EXPECT_FALSE(silent.SamplePeak.has_value());
  EXPECT_FALSE(silent.TruePeak.has_value());
  EXPECT_FALSE(silent.ReadingDb.has_value());
  EXPECT_FALSE(silent.ReadingMark.has_value());
  EXPECT_EQ(silent.Overs, 0);

  const QString empty = Sound(QStringLiteral("empty.wav"), {});
  const QJsonObject nothing = Json(empty);
  EXPECT_EQ(nothing.value(QStringLiteral("frames")).toInt(), 0);
  EXPECT_FALSE(Dial(nothing, 0).SamplePeak.has_value());
  EXPECT_TRUE(Trace(empty).empty());
}

TEST_F(AnalyseFiles, TheTableNamesTheFileTheChoicesAndTheDials) {
  const QString path = Sound(QStringLiteral("tone.wav"), {Tone});
  const ProgramRun run =
      Run({Analyse, path, QStringLiteral("--calibration"), QStringLiteral("-18")});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.toStdString();
  const QStringList lines = run.Output.split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 9);
  EXPECT_EQ(lines[0], QStringLiteral("File         ") + path);
  EXPECT_EQ(lines[1], QStringLiteral("Sound        48000 Hz, 2 channels, 1.000 s"));
  EXPECT_EQ(lines[2], QStringLiteral("Ballistics   classic"));
  EXPECT_EQ(lines[3], QStringLiteral("Mark 4       -18.0 dBFS"));
  EXPECT_EQ(lines[4], QStringLiteral("Over lamps   sample peak"));
  EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Dial"))) << lines[6].toStdString();
  EXPECT_TRUE(lines[7].startsWith(QStringLiteral("A "))) << lines[7].toStdString();
  EXPECT_TRUE(lines[7].contains(QStringLiteral("-10.0 dBFS"))) << lines[7].toStdString();
  EXPECT_TRUE(lines[8].startsWith(QStringLiteral("B "))) << lines[8].toStdString();
  // The file's loudness under the dials: 1 s of tone fills no 3 s window, so the range and the
  // highest short-term value are undefined: the en dash, in the figures' column.
  ASSERT_GE(lines.size(), 16);
  EXPECT_EQ(lines.mid(9, 7),
            (QStringList{QString(), QStringLiteral("Loudness (EBU R 128), both channels"),
                         QStringLiteral("Integrated           -10.0 LUFS"),
                         QStringLiteral("Range                    \u2013"),
                         QStringLiteral("Highest momentary    -10.0 LUFS"),
                         QStringLiteral("Highest short-term       \u2013"),
                         QStringLiteral("True peak            -10.0 dBTP")}))
      << run.Output.toStdString();
}

TEST_F(AnalyseFiles, AFloatFileBeyondFullScaleIsClippedAndStandardErrorSaysSo) {
  const QString path = Sound(
      QStringLiteral("loud.wav"),
      {QStringLiteral("--format"), QStringLiteral("float"), QStringLiteral("sine:1000:3:0.1")});
  const ProgramRun run = Run({Analyse, path, QStringLiteral("--json")});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_TRUE(run.Errors.startsWith(QStringLiteral("ppm-meter: %1: ").arg(path)))
      << run.Errors.toStdString();
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("were clipped to 16 bits")))
      << run.Errors.toStdString();
  EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1);
}

// The choices the command line leaves open are a first start's, so that a file reads the same on
// every machine; with --stored-settings they come from the stored settings of the unnamed meter,
// with --instance from that meter's, as that meter reads them.
class AnalyseStoredSettings : public AnalyseRunTest {
 protected:
  void Store(const QString& fileName, const QByteArray& contents) {
    const QString folder = PathOf(QStringLiteral("config/Moswick"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QLatin1Char('/') + fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
};

TEST_F(AnalyseStoredSettings, TakesTheStoredCalibrationBallisticsAndLamps) {
  Store(QStringLiteral("Korvane.conf"), "[General]\ncal=-20\nBallistics=iec-iia\nOverLamps=true\n");
  Store(QStringLiteral("Korvane-mic.conf"), "[General]\ncal=-9.5\n");
  const QString path = Sound(QStringLiteral("tone.wav"), {Tone});
  const QJsonObject firstStart = Json(path);
  EXPECT_EQ(firstStart.value(QStringLiteral("calibration_db")).toDouble(), -12.0);
  EXPECT_EQ(firstStart.value(QStringLiteral("ballistics")).toString(), QStringLiteral("classic"));
  EXPECT_EQ(firstStart.value(QStringLiteral("lamps")).toString(), QStringLiteral("sample"));
  const QJsonObject stored = Json(path, {QStringLiteral("--stored-settings")});
  EXPECT_EQ(stored.value(QStringLiteral("calibration_db")).toDouble(), -20.0);
  EXPECT_EQ(stored.value(QStringLiteral("ballistics")).toString(), QStringLiteral("iec-iia"));
  EXPECT_EQ(stored.value(QStringLiteral("lamps")).toString(), QStringLiteral("true"));
  const QJsonObject given = Json(path, {QStringLiteral("--calibration"), QStringLiteral("-18.5"),
                                        QStringLiteral("--ballistics"), QStringLiteral("classic"),
                                        QStringLiteral("--lamps"), QStringLiteral("sample")});
  EXPECT_EQ(given.value(QStringLiteral("calibration_db")).toDouble(), -18.5);
  EXPECT_EQ(given.value(QStringLiteral("ballistics")).toString(), QStringLiteral("classic"));
  EXPECT_EQ(given.value(QStringLiteral("lamps")).toString(), QStringLiteral("sample"));
  const QJsonObject named = Json(path, {QStringLiteral("--instance"), QStringLiteral("mic")});
  EXPECT_EQ(named.value(QStringLiteral("calibration_db")).toDouble(), -9.5);
  EXPECT_EQ(named.value(QStringLiteral("ballistics")).toString(), QStringLiteral("classic"));
}

TEST_F(AnalyseStoredSettings, AStoredCalibrationThatDoesNotParseLeavesMinus12) {
  Store(QStringLiteral("Korvane.conf"), "[General]\ncal=loud\n");
  const QJsonObject analysis =
      Json(Sound(QStringLiteral("tone.wav"), {Tone}), {QStringLiteral("--stored-settings")});
  EXPECT_EQ(analysis.value(QStringLiteral("calibration_db")).toDouble(), -12.0);
}

// Failures: a file that cannot be metered is one line naming it, status 1; an option that is
// wrong is a line saying what, the usage, status 2. Standard output stays empty.
struct FailureCase {
  const char* Name;
  QStringList Arguments;  // FILE stands for a file of the test's folder, TEXT for a text file
  int ExitStatus;
  QString ErrorsStart;
};

std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.Name; }

class AnalyseFailure : public AnalyseRunTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AnalyseFailure, EndsWithItsStatusAndMessage) {
  const FailureCase& c = GetParam();
  const QString sound = Sound(QStringLiteral("tone.wav"), {QStringLiteral("sine:1000:-10:0.1")});
  QFile text(PathOf(QStringLiteral("notes.txt")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("These are notes, not sound.\n");
  text.close();
  QStringList arguments;
  for (const QString& argument : c.Arguments) {
    if (argument == QLatin1String("FILE")) {
      arguments << sound;
    } else if (argument == QLatin1String("TEXT")) {
      arguments << text.fileName();
    } else if (argument == QLatin1String("MISSING")) {
      arguments << PathOf(QStringLiteral("missing.wav"));
    } else {
      arguments << argument;
    }
  }
  QString errorsStart = c.ErrorsStart;
  errorsStart.replace(QStringLiteral("TEXT"), text.fileName());
  errorsStart.replace(QStringLiteral("MISSING"), PathOf(QStringLiteral("missing.wav")));
  const ProgramRun run = Run(arguments);
  EXPECT_EQ(run.ExitStatus, c.ExitStatus);
  EXPECT_TRUE(run.Output.isEmpty()) << run.Output.toStdString();
  EXPECT_TRUE(run.Errors.startsWith(errorsStart)) << run.Errors.toStdString();
  if (c.ExitStatus == 2) {
    EXPECT_EQ(run.Errors.section(QLatin1Char('\n'), 1, 1),
              QStringLiteral("Usage: ppm-meter [options]"));
  } else {
    EXPECT_EQ(run.Errors.count(QLatin1Char('\n')), 1) << "one line: " << run.Errors.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, AnalyseFailure,
    testing::Values(
        FailureCase{"MissingFile",
                    {Analyse, QStringLiteral("MISSING")},
                    1,
                    QStringLiteral("ppm-meter: MISSING: ")},
        FailureCase{
            "TextFile", {Analyse, QStringLiteral("TEXT")}, 1, QStringLiteral("ppm-meter: TEXT: ")},
        FailureCase{"MissingFileTraced",
                    {Analyse, QStringLiteral("MISSING"), QStringLiteral("--trace")},
                    1,
                    QStringLiteral("ppm-meter: MISSING: ")},
        FailureCase{"TextFileAsJson",
                    {Analyse, QStringLiteral("TEXT"), QStringLiteral("--json")},
                    1,
                    QStringLiteral("ppm-meter: TEXT: ")},
        FailureCase{"NoFile",
                    {Analyse},
                    2,
                    QStringLiteral("ppm-meter: Missing value after '--analyse'.\n")},
        FailureCase{"EmptyFileName",
                    {Analyse, QString()},
                    2,
                    QStringLiteral("ppm-meter: --analyse needs a sound file.\n")},
        FailureCase{"TwiceGiven",
                    {Analyse, QStringLiteral("FILE"), Analyse, QStringLiteral("FILE")},
                    2,
                    QStringLiteral("ppm-meter: --analyse is given once, its files and folders "
                                   "after it: --analyse A B.\n")},
        FailureCase{"UnknownBallistics",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--ballistics"),
                     QStringLiteral("fast")},
                    2,
                    QStringLiteral("ppm-meter: --ballistics takes classic or iec-iia.\n")},
        // The other meters' ballistics come with their faces, through --meter.
        FailureCase{"BallisticsOfAnotherMeter",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--ballistics"),
                     QStringLiteral("din")},
                    2,
                    QStringLiteral("ppm-meter: --ballistics takes classic or iec-iia.\n")},
        FailureCase{"UnknownMeter",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--meter"),
                     QStringLiteral("ppm")},
                    2,
                    QStringLiteral("ppm-meter: --meter takes bbc, bbc-iia, ebu, din, nordic or vu.\n")},
        FailureCase{"MeterAndBallistics",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--meter"),
                     QStringLiteral("ebu"), QStringLiteral("--ballistics"), QStringLiteral("classic")},
                    2,
                    QStringLiteral("ppm-meter: --meter and --ballistics both choose the needles")},
        FailureCase{"MeterWithoutAFile",
                    {QStringLiteral("--meter"), QStringLiteral("vu")},
                    2,
                    QStringLiteral("ppm-meter: --meter goes with --analyse FILE.\n")},
        FailureCase{"BallisticsWithoutAName",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--ballistics")},
                    2,
                    QStringLiteral("ppm-meter: Missing value after '--ballistics'.\n")},
        FailureCase{
            "CalibrationNoNumber",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--calibration"),
             QStringLiteral("loud")},
            2,
            QStringLiteral("ppm-meter: --calibration takes the level in dBFS that reads mark 4")},
        FailureCase{
            "CalibrationWithAComma",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--calibration"),
             QStringLiteral("-12,5")},
            2,
            QStringLiteral("ppm-meter: --calibration takes the level in dBFS that reads mark 4")},
        FailureCase{
            "UnknownDials",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--dials"), QStringLiteral("ms")},
            2,
            QStringLiteral("ppm-meter: --dials takes ab, ms6 or ms3.\n")},
        FailureCase{
            "UnknownLamps",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--lamps"), QStringLiteral("peak")},
            2,
            QStringLiteral("ppm-meter: --lamps takes sample or true.\n")},
        FailureCase{
            "JsonAndTrace",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--json"), QStringLiteral("--trace")},
            2,
            QStringLiteral("ppm-meter: --json and --trace both write to standard output")},
        FailureCase{"PlotOfAnotherKind",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--plot"),
                     QStringLiteral("loudness.jpg")},
                    2,
                    QStringLiteral("ppm-meter: --plot writes a PNG or an SVG: give a file name "
                                   "ending in .png or .svg, or a folder ending in /.\n")},
        FailureCase{"PlotOneFileOfTwo",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("FILE"),
                     QStringLiteral("--plot"), QStringLiteral("loudness.png")},
                    2,
                    QStringLiteral("ppm-meter: --plot FILE draws one file: give a folder ending in / "
                                   "for many.\n")},
        FailureCase{"PlotTwice",
                    {Analyse, QStringLiteral("FILE"), QStringLiteral("--plot"),
                     QStringLiteral("a.png"), QStringLiteral("--plot"), QStringLiteral("b.svg")},
                    2,
                    QStringLiteral("ppm-meter: --plot is given more than once.\n")},
        FailureCase{"PlotWithoutAFile",
                    {QStringLiteral("--plot"), QStringLiteral("loudness.png")},
                    2,
                    QStringLiteral("ppm-meter: --plot goes with --analyse FILE.\n")},
        FailureCase{"JsonWithoutAFile",
                    {QStringLiteral("--json")},
                    2,
                    QStringLiteral("ppm-meter: --json goes with --analyse FILE.\n")},
        FailureCase{
            "AnalyseASource",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--source"), QStringLiteral("mic")},
            2,
            QStringLiteral("ppm-meter: --analyse meters a file, not a sound source.\n")},
        FailureCase{
            "BadInstance",
            {Analyse, QStringLiteral("FILE"), QStringLiteral("--instance"), QStringLiteral("../x")},
            2,
            QStringLiteral("ppm-meter: --instance needs a name")}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm::test
