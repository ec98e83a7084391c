// `ppm-meter --analyse PATH... --plot PICTURE` as a user runs it, without a display: the picture
// beside an unchanged report, as a PNG of 1200 x 500 or as an SVG with the file's name and its
// verdict; a PNG of each file of a folder; a picture that cannot be written: its line, exit
// status 1.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <ostream>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

const QString Analyse = QStringLiteral("--analyse");
const QString Plot = QStringLiteral("--plot");

class PlotCommand : public AnalyseRunTest {
 protected:
  QString Tone() {
    return Sound(QStringLiteral("tone.wav"),
                 {QStringLiteral("sine:1000:-23:4"), QStringLiteral("sine:1000:-1:0.5")});
  }
};

// The width and height a PNG's header gives: its first chunk, IHDR, begins with them.
QSize PngSize(const QByteArray& png) {
  if (!png.startsWith("\x89PNG\r\n\x1a\n") || png.mid(12, 4) != "IHDR") return {};
  const auto word = [&png](int at) {
    return static_cast<int>((static_cast<unsigned char>(png[at]) << 24) |
                            (static_cast<unsigned char>(png[at + 1]) << 16) |
                            (static_cast<unsigned char>(png[at + 2]) << 8) |
                            static_cast<unsigned char>(png[at + 3]));
  };
  return QSize(word(16), word(20));
}

// The title an SVG picture holds.
QString SvgTitle(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&file);
  QString title;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("title")) {
      title = xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return title;
}

TEST_F(PlotCommand, APngBesideTheSameReport) {
  const QString tone = Tone();
  const ProgramRun plain = Run({Analyse, tone, QStringLiteral("--json")});
  const QString picture = PathOf(QStringLiteral("tone.PNG"));
  const ProgramRun plotted = Run({Analyse, tone, QStringLiteral("--json"), Plot, picture});
  EXPECT_EQ(plotted.ExitStatus, 0);
  EXPECT_EQ(plotted.Output, plain.Output);
  EXPECT_TRUE(plotted.Errors.isEmpty()) << plotted.Errors.toStdString();
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(PngSize(file.readAll()), QSize(1200, 500));
}

TEST_F(PlotCommand, AnSvgWithTheFilesNameBesideATrace) {
  const QString tone = Tone();
  const QString picture = PathOf(QStringLiteral("tone.svg"));
  const ProgramRun run = Run({Analyse, tone, QStringLiteral("--trace"), Plot, picture});
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.toStdString();
  // Every row of the trace still comes: 4.5 s of 12.5 ms rows and the header.
  EXPECT_EQ(run.Output.count(QLatin1Char('\n')), 361);
  EXPECT_EQ(SvgTitle(picture), tone);
}

TEST_F(PlotCommand, AJudgedFilesPictureCarriesItsVerdict) {
  // 4 s at -23 LUFS and half a second at -1: loud, with its true peak at the ceiling.
  const QString tone = Tone();
  const QString picture = PathOf(QStringLiteral("tone.svg"));
  const ProgramRun run =
      Run({Analyse, tone, QStringLiteral("--delivery"), QStringLiteral("ebu-r128"), Plot, picture});
  EXPECT_EQ(run.ExitStatus, 3) << run.Errors.toStdString();
  const QString title = SvgTitle(picture);
  EXPECT_TRUE(title.startsWith(tone + QStringLiteral(": ebu-r128: fail: integrated ")))
      << title.toStdString();
  EXPECT_TRUE(title.endsWith(QStringLiteral(" LU loud"))) << title.toStdString();
}

TEST_F(PlotCommand, AFolderRunDrawsEachReadableFileIntoTheFolderOfPictures) {
  ASSERT_TRUE(QDir(PathOf(QString())).mkpath(QStringLiteral("in/sub")));
  Sound(QStringLiteral("in/a.wav"), {QStringLiteral("sine:1000:-23:1")});
  Sound(QStringLiteral("in/sub/a.wav"), {QStringLiteral("sine:1000:-20:1")});
  Sound(QStringLiteral("in/b.flac"), {QStringLiteral("--format"), QStringLiteral("flac"),
                                      QStringLiteral("sine:1000:-30:1")});
  const QString pictures = PathOf(QStringLiteral("pictures")) + QLatin1Char('/');
  const ProgramRun run = Run({Analyse, PathOf(QStringLiteral("in")), PathOf(QStringLiteral("missing.wav")),
                              QStringLiteral("--json"), Plot, pictures});
  // The missing file is named and sets the status; every other file has its picture, a file's
  // name that comes again numbered, in the run's order.
  EXPECT_EQ(run.ExitStatus, 1);
  EXPECT_TRUE(run.Errors.contains(QStringLiteral("missing.wav"))) << run.Errors.toStdString();
  const QStringList drawn = QDir(pictures).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(drawn, (QStringList{QStringLiteral("a-2.png"), QStringLiteral("a.png"),
                                QStringLiteral("b.png")}));
  for (const QString& name : drawn) {
    QFile file(pictures + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(PngSize(file.readAll()), QSize(1200, 500)) << name.toStdString();
  }
  // The JSON Lines are those of a run without pictures.
  const ProgramRun plain = Run({Analyse, PathOf(QStringLiteral("in")),
                                PathOf(QStringLiteral("missing.wav")), QStringLiteral("--json")});
  EXPECT_EQ(run.Output.toStdString(), plain.Output.toStdString());
}

TEST_F(PlotCommand, AFolderWithOnePicturesFileIsAUsageError) {
  ASSERT_TRUE(QDir(PathOf(QString())).mkpath(QStringLiteral("in")));
  Sound(QStringLiteral("in/a.wav"), {QStringLiteral("sine:1000:-23:1")});
  const ProgramRun run = Run({Analyse, PathOf(QStringLiteral("in")), Plot, PathOf(QStringLiteral("a.png"))});
  EXPECT_EQ(run.ExitStatus, 2);
  EXPECT_EQ(run.Errors, QStringLiteral("ppm-meter: %1 is a folder: --plot FILE draws one file; give a "
                                       "folder ending in / for a picture of each.\n")
                            .arg(PathOf(QStringLiteral("in"))));
}

struct UnwritableCase {
  const char* Name;
  const char* Picture;  // under the test's folder; the sound file is tone.wav
  const char* Reason;
};

std::ostream& operator<<(std::ostream& os, const UnwritableCase& c) { return os << c.Name; }

class UnwritablePicture : public PlotCommand, public testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritablePicture, SaysWhereAndWhyAndEndsWithStatus1) {
  const UnwritableCase& c = GetParam();
  const QString tone = Tone();
  const QString picture = PathOf(QString::fromLatin1(c.Picture));
  const ProgramRun run = Run({Analyse, tone, Plot, picture});
  EXPECT_EQ(run.ExitStatus, 1);
  // The analysis itself went well: its report stands.
  EXPECT_TRUE(run.Output.startsWith(QStringLiteral("File         ") + tone)) << run.Output.toStdString();
  EXPECT_EQ(run.Errors, QStringLiteral("ppm-meter: cannot write the picture to %1: %2\n")
                            .arg(picture, QString::fromLatin1(c.Reason)));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, UnwritablePicture,
    testing::Values(UnwritableCase{"NoSuchFolder", "missing/loudness.png", "No such file or directory"},
                    UnwritableCase{"AFileForAFolder", "tone.wav/loudness.svg", "Not a directory"}),
    [](const testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm::test
