// The analysis's picture, drawn for real on the offscreen platform and read back: the curves and
// the target band where their figures put them, by the pixels of the PNG; the SVG as XML with its
// title; the highest true peak at its moment; a picture that cannot be written.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/FileAnalysis.h"
#include "app/analysis/LoudnessPicture.h"
#include "app/analysis/LoudnessPlot.h"
#include "app/analysis/PictureFile.h"
#include "app/analysis/LoudnessTimeline.h"

namespace ppm {
namespace {

class LoudnessPlotTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { Drawing = std::make_unique<PictureApplication>(); }
  static void TearDownTestSuite() { Drawing.reset(); }

  void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

  std::string PathOf(const char* name) const { return Folder.filePath(QString::fromLatin1(name)).toStdString(); }

  // Writes name with ppm-test-sound-file and these arguments, analyses it as `--analyse` does,
  // and answers its picture.
  LoudnessPicture PictureOfSound(const char* name, const QStringList& arguments,
                                 Ballistics needles = Ballistics::Classic) const {
    const std::string path = PathOf(name);
    QProcess writer;
    writer.start(QStringLiteral(PPM_TEST_SOUND_FILE),
                 QStringList{QString::fromStdString(path)} + arguments);
    EXPECT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    AnalysisSettings settings;
    settings.File = path;
    settings.Needles = needles;
    LoudnessTimeline timeline;
    const AnalysisResult result =
        AnalyseFile(settings, [&timeline](const TraceRow& row) { timeline.Add(row); });
    return PictureOfAnalysis(name, result, timeline);
  }

  // The picture as a PNG, read back.
  QImage Drawn(const LoudnessPicture& picture) const {
    const std::string path = PathOf("picture.png");
    WriteLoudnessPicture(picture, path);
    QImage image(QString::fromStdString(path));
    EXPECT_EQ(image.size(), QSize(PictureWidthPx, PictureHeightPx));
    return image.convertToFormat(QImage::Format_RGB32);
  }

  // 5 s at -30 LUFS, then 5 s at -20 LUFS: a 1 kHz sine on both channels reads its crest level
  // in LUFS (EBU Tech 3341, test case 1: 1 kHz at -23 dBFS reads -23.0 LUFS).
  LoudnessPicture Step() const {
    return PictureOfSound("step.wav", {QStringLiteral("sine:1000:-30:5"),
                                       QStringLiteral("sine:1000:-20:5")});
  }

  QTemporaryDir Folder;
  static std::unique_ptr<PictureApplication> Drawing;
};

std::unique_ptr<PictureApplication> LoudnessPlotTest::Drawing;

// The rows of column x that hold colour exactly.
std::vector<int> RowsOf(const QImage& image, double x, QRgb colour) {
  std::vector<int> rows;
  const int column = static_cast<int>(std::floor(x));
  for (int y = 0; y < image.height(); ++y) {
    if (image.pixel(column, y) == colour) rows.push_back(y);
  }
  return rows;
}

// The middle of rows, in the coordinates of the layout: row y spans y to y + 1.
std::optional<double> MiddleOf(const std::vector<int>& rows) {
  if (rows.empty()) return std::nullopt;
  return 0.5 * (rows.front() + rows.back() + 1);
}

TEST_F(LoudnessPlotTest, TheCurvesAndTheTargetBandLieWhereTheirFiguresPutThem) {
  LoudnessPicture picture = Step();
  picture.Band = TargetBand{-23.0, 1.0};
  const PictureLayout layout = LayOutPicture(picture);
  const QImage image = Drawn(picture);

  // Where the short-term loudness is steady: 1-4 s at -30, 6.5-9.5 s at -20. It is drawn over the
  // momentary loudness, which reads the same there.
  const std::optional<double> quiet = MiddleOf(RowsOf(image, layout.XOf(4.0), ShortTermColour));
  const std::optional<double> loud = MiddleOf(RowsOf(image, layout.XOf(9.5), ShortTermColour));
  ASSERT_TRUE(quiet && loud);
  EXPECT_NEAR(*quiet, layout.YOfLufs(-30.0), 1.5);
  EXPECT_NEAR(*loud, layout.YOfLufs(-20.0), 1.5);
  // At 6 s the momentary loudness (400 ms) is all in the louder half, the short-term (3 s) not.
  const std::optional<double> momentary =
      MiddleOf(RowsOf(image, layout.XOf(6.0), MomentaryColour));
  ASSERT_TRUE(momentary);
  EXPECT_NEAR(*momentary, *loud, 1.5);

  // The band, -24 to -22, where the curves put -24 and -22: in a column at 2.5 s, away from the
  // time grid, the curves at -30 below it.
  const double pixelsPerLu = (*quiet - *loud) / 10.0;
  ASSERT_GT(pixelsPerLu, 10.0);
  const std::vector<int> band = RowsOf(image, layout.XOf(2.5), TargetBandColour);
  ASSERT_FALSE(band.empty());
  EXPECT_NEAR(band.front(), *loud + 2.0 * pixelsPerLu, 1.5);
  EXPECT_NEAR(band.back() + 1, *loud + 4.0 * pixelsPerLu, 1.5);

  // Without a band, no shade.
  picture.Band.reset();
  EXPECT_TRUE(RowsOf(Drawn(picture), layout.XOf(2.5), TargetBandColour).empty());
}

TEST_F(LoudnessPlotTest, TheSvgParsesAndHoldsTheTitle) {
  LoudnessPicture picture = Step();
  picture.Verdict = "fail: integrated \xE2\x88\x92" "22.6 LUFS, 0.4 LU loud";
  const std::string path = PathOf("picture.svg");
  WriteLoudnessPicture(picture, path);

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString viewBox;
  QString title;
  QStringList texts;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("svg")) {
      viewBox = xml.attributes().value(QLatin1String("viewBox")).toString();
    } else if (xml.name() == QLatin1String("title")) {
      title = xml.readElementText();
    } else if (xml.name() == QLatin1String("text")) {
      texts << xml.readElementText();
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(viewBox, QStringLiteral("0 0 1200 500"));
  const QString verdict = QString::fromStdString(*picture.Verdict);
  EXPECT_EQ(title, QStringLiteral("step.wav: ") + verdict);
  // The title line: the file's name and the verdict as text that scales.
  EXPECT_TRUE(texts.contains(QStringLiteral("step.wav"))) << texts.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(texts.contains(verdict)) << texts.join(QLatin1Char('|')).toStdString();
}

// The SVG drawn again by Qt's own SVG reader: the band and the curves in the same rows as the
// PNG's, within the reader's anti-aliasing.
TEST_F(LoudnessPlotTest, TheSvgDrawsWhatThePngDraws) {
  LoudnessPicture picture = Step();
  picture.Band = TargetBand{-23.0, 1.0};
  const PictureLayout layout = LayOutPicture(picture);
  const QImage png = Drawn(picture);
  const std::string path = PathOf("picture.svg");
  WriteLoudnessPicture(picture, path);
  QSvgRenderer reader(QString::fromStdString(path));
  ASSERT_TRUE(reader.isValid());
  QImage svg(PictureWidthPx, PictureHeightPx, QImage::Format_RGB32);
  svg.fill(Qt::black);
  {
    QPainter painter(&svg);
    reader.render(&painter);
  }
  for (const auto& [seconds, colour] : {std::pair{2.5, TargetBandColour},
                                        std::pair{4.0, ShortTermColour},
                                        std::pair{6.0, MomentaryColour}}) {
    const std::vector<int> drawn = RowsOf(png, layout.XOf(seconds), colour);
    const std::vector<int> read = RowsOf(svg, layout.XOf(seconds), colour);
    ASSERT_FALSE(drawn.empty() || read.empty()) << seconds;
    EXPECT_NEAR(read.front(), drawn.front(), 1.0) << seconds;
    EXPECT_NEAR(read.back(), drawn.back(), 1.0) << seconds;
  }
}

struct PeakCase {
  const char* Name;
  const char* Rate;
  Ballistics Needles;  // classic at 44.1 kHz: the rows follow a 48 kHz copy
};

std::ostream& operator<<(std::ostream& os, const PeakCase& c) { return os << c.Name; }

class HighestTruePeak : public LoudnessPlotTest, public testing::WithParamInterface<PeakCase> {};

TEST_P(HighestTruePeak, IsMarkedAtItsMomentWithTheTablesFigure) {
  const PeakCase& c = GetParam();
  const LoudnessPicture picture =
      PictureOfSound("peak.wav", {QStringLiteral("--rate"), QString::fromLatin1(c.Rate),
                                  QStringLiteral("sine:1000:-20:2"), QStringLiteral("sine:1000:-3:0.5"),
                                  QStringLiteral("sine:1000:-20:2")},
                     c.Needles);
  ASSERT_TRUE(picture.HighestTruePeak);
  // The -3 dBFS crest comes 0.25 ms after 2 s; the row that holds it ends within 12.5 ms after.
  EXPECT_GE(picture.HighestTruePeak->Seconds, 2.0);
  EXPECT_LE(picture.HighestTruePeak->Seconds, 2.0 + 0.0125 + 1e-9);
  EXPECT_NEAR(picture.HighestTruePeak->Dbtp, -3.0, 0.05);
  // Each stretch's own: -20 before and after, -3 in the loud half second; the stretch after it
  // may hold the loud half second's last true peaks, which the oversampling gives late.
  ASSERT_FALSE(picture.TruePeaks.empty());
  for (const TruePeakPoint& peak : picture.TruePeaks) {
    if (peak.Seconds > 2.5 && peak.Seconds < 2.6) continue;
    const bool loud = peak.Seconds > 2.0 && peak.Seconds < 2.5;
    EXPECT_NEAR(peak.Dbtp, loud ? -3.0 : -20.0, 0.1) << peak.Seconds;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, HighestTruePeak,
    testing::Values(PeakCase{"At48k", "48000", Ballistics::Classic},
                    PeakCase{"At44kThroughA48kCopy", "44100", Ballistics::Classic},
                    PeakCase{"At44kItself", "44100", Ballistics::IecIIa}),
    [](const testing::TestParamInfo<PeakCase>& info) { return std::string(info.param.Name); });

TEST(PictureNames, EachFileGetsItsOwnPngInTheFolderInTheOrderAsked) {
  PictureNames names("pictures/");
  const std::vector<std::pair<std::string, std::string>> cases{
      {"in/a.wav", "pictures/a.png"},
      {"in/sub/a.flac", "pictures/a-2.png"},  // the same name again
      {"a.ogg", "pictures/a-3.png"},
      {"in/b.c.wav", "pictures/b.c.png"},  // the last ending goes
      {"in/.hidden", "pictures/.hidden.png"},  // a name that is all ending keeps it
      {"in/noending", "pictures/noending.png"},
      {"-", "pictures/standard-input.png"},
  };
  for (const auto& [file, picture] : cases) EXPECT_EQ(names.PathFor(file), picture) << file;
}

TEST_F(LoudnessPlotTest, APictureThatCannotBeWrittenSaysWhereAndWhy) {
  const LoudnessPicture picture = Step();
  const std::string notAFolder = PathOf("step.wav") + "/picture.png";
  try {
    WriteLoudnessPicture(picture, notAFolder);
    ADD_FAILURE() << "written";
  } catch (const AnalysisError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write the picture to " + notAFolder + ": Not a directory");
  }
}

}  // namespace
}  // namespace ppm
