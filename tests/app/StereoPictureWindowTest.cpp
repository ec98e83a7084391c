// The stereo picture's panels in the meter window: the correlation meter's band below the label
// strip, above the loudness strip; the window grows by what is on and its size hints follow; the
// correlation of what is recorded reaches the band's pixels; a click on it resets the lowest
// figure; the choice is stored and read back at the next start. Off (a first start), the window
// is the meter without them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <array>
#include <cmath>
#include <numbers>

#include "display/Colours.h"
#include "display/CorrelationPanel.h"
#include "display/LoudnessStripLayout.h"
#include "tests/app/MeterWindowFixture.h"

namespace ppm {
namespace {

class StereoPictureWindow : public test::MeterWindow {
 protected:
  void StartWith(bool correlation, bool loudness = false, bool goniometer = false) {
    Start(QStringLiteral("[General]\nSize=462\nCorrelation=%1\nLoudness=%2\nGoniometer=%3\n")
              .arg(correlation ? 1 : 0)
              .arg(loudness ? 1 : 0)
              .arg(goniometer ? 1 : 0));
  }

  // Buffers of a 1 kHz sine at -12 dBFS, B the inverse of A where antiphase.
  void Sine(double seconds, bool antiphase) {
    std::array<double, 2 * FramesPerBuffer> frames{};
    const auto buffers = static_cast<int>(std::lround(seconds * 80.0));
    for (int b = 0; b < buffers; ++b) {
      for (std::size_t k = 0; k < FramesPerBuffer; ++k) {
        const double t = static_cast<double>(Frame++) / 48000.0;
        const double a = 0.25 * std::sin(2.0 * std::numbers::pi * 1000.0 * t);
        frames[2 * k] = a;
        frames[2 * k + 1] = antiphase ? -a : a;
      }
      ASSERT_TRUE(Device->ReturnNext(test::CaptureBuffer(frames, FramesPerBuffer)));
      QApplication::processEvents();
    }
    Settle();
  }

  int RowHeight() const { return PlanCorrelationRow(Form1->Layout().MeterWidth).HeightPx; }
  QRect Band() const {
    const SurfaceRect area = Form1->Meter().CorrelationClickArea();
    return QRect(2 + area.Left, 2 + area.Top, area.Right - area.Left, area.Bottom - area.Top);
  }
  // How many pixels of the band's middle row, on the window's surface, are in a colour.
  int InBand(Colour colour) const {
    const QImage& surface = Form1->Surface();
    const qreal ratio = Form1->devicePixelRatioF();
    const QRect band = Band().translated(-2, -2);
    const int row = qRound((band.top() + band.height() / 2.0) * ratio);
    const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    int count = 0;
    for (int x = 0; x < surface.width(); ++x) count += surface.pixel(x, row) == wanted;
    return count;
  }

  // Opens the dialog, sets the stereo picture's row, and OK.
  void Choose(bool correlation, bool goniometer = false) {
    ConfirmDialog([=](TForm2& dialog) {
      dialog.CorrelationBox->setChecked(correlation);
      dialog.GoniometerBox->setChecked(goniometer);
    });
  }
  QString Stored() const {
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

  std::int64_t Frame = 0;
};

TEST_F(StereoPictureWindow, OffTheWindowIsTheMeterWithoutItAndNothingIsMeasured) {
  StartWith(false);
  EXPECT_EQ(Form1->height(), Form1->Layout().HeightFull);
  EXPECT_FALSE(Form1->Meter().CorrelationMeterShown());
  EXPECT_EQ(Form1->Meter().Correlation(), nullptr);
  EXPECT_TRUE(Band().isEmpty());
}

// The correlation meter below the label strip, then the loudness strip, then the goniometer; the
// window grows by all three and stays fixed.
TEST_F(StereoPictureWindow, TheBandsStandBelowTheLabelStripInTheirOrder) {
  StartWith(true, true, true);
  const int full = Form1->Layout().HeightFull;
  const int strip = PlanLoudnessStrip(Form1->Layout().MeterWidth).HeightPx;
  const int square = 2 * (Form1->Layout().MeterWidth / 5) + 1;
  EXPECT_EQ(Form1->height(), full + RowHeight() + strip + square + 8);
  EXPECT_EQ(Form1->Meter().GoniometerSquare().Top, full - 4 + RowHeight() + strip + 4)
      << "the square 4 rows below the loudness strip";
  EXPECT_TRUE(Fixed());
  EXPECT_EQ(Band(), QRect(2, full - 2, Form1->width() - 4, RowHeight()));
  EXPECT_EQ(Form1->LoudnessStripArea().top(), full - 2 + RowHeight());
  ASSERT_NE(Form1->windowHandle(), nullptr);
  EXPECT_EQ(Form1->windowHandle()->minimumSize(), Form1->windowHandle()->maximumSize());
}

// In phase the bar is green; in antiphase it turns red and the lowest figure follows; a click on
// the band resets the lowest to the figure as it stands, and a drag from it still moves the window.
TEST_F(StereoPictureWindow, TheFigureReachesTheBandAndAClickResetsTheLowest) {
  StartWith(true);
  EXPECT_EQ(InBand(LoudnessOnTargetColour), 0) << "silence: no bar";
  Sine(1.0, false);
  ASSERT_NE(Form1->Meter().Correlation(), nullptr);
  ASSERT_TRUE(Form1->Meter().Correlation()->Figure.has_value());
  EXPECT_NEAR(*Form1->Meter().Correlation()->Figure, 1.0, 1e-6);
  EXPECT_GT(InBand(LoudnessOnTargetColour), 0) << "the green bar";
  Sine(2.0, true);
  // The 300 ms average turns from +1 towards -1: 2 s later it stands at 2 e^(-2 / 0.3) - 1.
  const double turned = 2.0 * std::exp(-2.0 / 0.3) - 1.0;
  EXPECT_NEAR(*Form1->Meter().Correlation()->Figure, turned, 1e-3);
  EXPECT_GT(InBand(WarningColour), 0) << "the red bar";
  Sine(2.0, false);
  ASSERT_TRUE(Form1->Meter().LowestCorrelation().has_value());
  EXPECT_NEAR(*Form1->Meter().LowestCorrelation(), turned, 1e-3);

  const QPoint place = Form1->pos();
  QTest::mouseClick(Form1.get(), Qt::LeftButton, {}, Band().center());
  ASSERT_TRUE(Form1->Meter().LowestCorrelation().has_value());
  EXPECT_NEAR(*Form1->Meter().LowestCorrelation(), *Form1->Meter().Correlation()->Figure, 1e-12);
  EXPECT_GT(*Form1->Meter().LowestCorrelation(), 0.99);
  EXPECT_EQ(Form1->pos(), place);
  Drag(Band().center(), {QPoint(2, 1), QPoint(20, 12)});
  EXPECT_EQ(Form1->pos(), place + QPoint(20, 12));
}

// Turned on in the dialog the window grows and the choice is stored; a second start reads it.
TEST_F(StereoPictureWindow, TheChoiceIsStoredAndReadAtTheNextStart) {
  StartWith(false);
  Choose(true);
  EXPECT_EQ(Form1->height(), Form1->Layout().HeightFull + RowHeight());
  EXPECT_TRUE(Fixed());
  EXPECT_TRUE(Form1->Meter().CorrelationMeterShown());
  EXPECT_TRUE(Stored().contains(QStringLiteral("Correlation=1"))) << Stored().toStdString();
  Choose(false, true);
  EXPECT_EQ(Form1->height(), Form1->Layout().HeightFull + 2 * (Form1->Layout().MeterWidth / 5) + 9);
  EXPECT_TRUE(Stored().contains(QStringLiteral("Correlation=0")));
  EXPECT_TRUE(Stored().contains(QStringLiteral("Goniometer=1")));
  EXPECT_EQ(Form1->Meter().Correlation(), nullptr);
  EXPECT_TRUE(Form1->Meter().GoniometerShown());
  Choose(true, true);
  EXPECT_TRUE(Fixed());

  // The next start reads what was stored last, from the same file.
  Form1.reset();
  Form2.reset();
  Start();
  EXPECT_TRUE(Form1->Meter().CorrelationMeterShown());
  EXPECT_TRUE(Form1->Meter().GoniometerShown());
  Choose(false, false);
  EXPECT_EQ(Form1->height(), Form1->Layout().HeightFull);
  EXPECT_FALSE(Form1->Meter().GoniometerShown());
  EXPECT_TRUE(Stored().contains(QStringLiteral("Goniometer=0")));
}

}  // namespace
}  // namespace ppm
