// `ppm-meter --analyse FILE --plot PICTURE` as a user runs it, without a display: the picture
// beside an unchanged report, as a PNG of 1200 x 500 or as an SVG with the file's name, and a
// picture that cannot be written: its line, exit status 1.
#include <QByteArray>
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
  QFile file(picture);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString title;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("title")) {
      title = xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(title, tone);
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
