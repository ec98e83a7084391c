// The loudness strip of the real program: the EBU's 1 kHz stereo tone at -23 dBFS, played through
// the private sound server into the meter, reads an integrated loudness of -23.0 LUFS (within
// 0.2 LU) after ten seconds, with the short-term figure in the on-target green on the screen; a
// click on the strip clears the integrated value, which then builds up again. The figures are read
// from the trace the meter writes where PPM_LOUDNESS_TRACE names a file, one line per reading.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

#include "display/Colours.h"
#include "display/LoudnessStripLayout.h"
#include "display/MeterGeometry.h"
#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;

constexpr int MeterSizePx = 600;
constexpr int StartLeft = 80;
constexpr int StartTop = 90;

class LoudnessStripEndToEnd : public test::MeterSession {
 protected:
  static void SetUpTestSuite() {
    StartSession();
    WriteKnownSettings(MeterSizePx, StartLeft, StartTop,
                       QStringLiteral("Loudness=1\nLoudnessTarget=-23\n"));
    TracePath = Scratch->filePath(QStringLiteral("loudness.trace"));
    Env.insert(QStringLiteral("PPM_LOUDNESS_TRACE"), TracePath);
    PlayTone(1000, -23.0);
    Window = StartMeter();
  }

  static void TearDownTestSuite() { StopSession(); }

  // The trace's whole lines as the meter has written them so far.
  static QStringList Lines() {
    QFile file(TracePath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = file.readAll();
    // A line the meter is writing at this moment is not whole yet.
    return QString::fromUtf8(text.left(text.lastIndexOf('\n') + 1))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // The integrated loudness of a line, LUFS, if it is defined there.
  static std::optional<double> Integrated(const QString& line) {
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 5) {
      ADD_FAILURE() << "not a line of five figures: " << line.toStdString();
      return std::nullopt;
    }
    QString integrated = fields[2];
    integrated.replace(QChar(0x2212), QLatin1Char('-'));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^I (-?\\d+\\.\\d) LUFS")).match(integrated);
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
  }

  // The index of the first line from `from` on whose integrated value is defined (or not).
  static std::optional<qsizetype> FirstWith(bool defined, qsizetype from) {
    const QStringList lines = Lines();
    for (qsizetype i = from; i < lines.size(); ++i) {
      if (Integrated(lines[i]).has_value() == defined) return i;
    }
    return std::nullopt;
  }

  // The strip on the screen: the rows below the label strip, across the client area.
  static QRect StripOnScreen() {
    MeterGeometry layout;
    ScaleGeometry(layout, MeterSizePx);
    const QPoint window = WindowPosition(Window);
    return QRect(window.x() + BorderPx * Scale, window.y() + (layout.HeightFull - BorderPx) * Scale,
                 (layout.MeterWidth - 2 * BorderPx) * Scale, PlanLoudnessStrip(MeterSizePx).HeightPx * Scale);
  }

  static int Count(const QImage& image, const QRect& area, Colour colour) {
    const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == wanted ? 1 : 0;
    return count;
  }

  static inline QString TracePath;
  static inline QString Window;
};

TEST_F(LoudnessStripEndToEnd, TheEbuToneReadsMinus23IntegratedAfterTenSecondsOnTarget) {
  std::optional<qsizetype> first;
  ASSERT_TRUE(WaitFor([&first] { return (first = FirstWith(true, 0)).has_value(); }, 20s))
      << "no integrated loudness in the trace: " << Lines().size() << " lines; " << Situation();
  // Ten readings a second: ten seconds of them.
  QStringList lines;
  ASSERT_TRUE(WaitFor([&] { return (lines = Lines()).size() > *first + 100; }, 20s))
      << lines.size() << " lines";
  const QString tenSecondsOn = lines.at(*first + 100);
  const std::optional<double> integrated = Integrated(tenSecondsOn);
  ASSERT_TRUE(integrated.has_value()) << tenSecondsOn.toStdString();
  EXPECT_NEAR(*integrated, -23.0, 0.2) << tenSecondsOn.toStdString();

  // On the screen: the short-term figure in the on-target green, no other target colour.
  const QImage screen = Screenshot();
  const QRect strip = StripOnScreen();
  EXPECT_GT(Count(screen, strip, LoudnessOnTargetColour), 20) << "no green short-term figure";
  EXPECT_EQ(Count(screen, strip, LoudnessAboveTargetColour), 0);
  EXPECT_EQ(Count(screen, strip, LoudnessBelowTargetColour), 0);
}

TEST_F(LoudnessStripEndToEnd, AClickOnTheStripClearsTheIntegratedValueWhichThenBuildsUpAgain) {
  const qsizetype before = Lines().size();
  ASSERT_GT(before, 0);
  const QRect strip = StripOnScreen();
  Click(strip.center(), 1);
  std::optional<qsizetype> cleared;
  ASSERT_TRUE(WaitFor([&] { return (cleared = FirstWith(false, before)).has_value(); }, 10s))
      << "the integrated value was never cleared";
  std::optional<qsizetype> again;
  ASSERT_TRUE(WaitFor([&] { return (again = FirstWith(true, *cleared)).has_value(); }, 10s))
      << "the integrated value did not come back";
  // Back within a second of the tone: the first 400 ms block since the reset.
  EXPECT_LE(*again - *cleared, 10);
  const std::optional<double> integrated = Integrated(Lines().value(*again));
  ASSERT_TRUE(integrated.has_value());
  EXPECT_NEAR(*integrated, -23.0, 0.2);
}

}  // namespace
}  // namespace ppm
