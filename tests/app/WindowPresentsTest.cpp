// What the meter window sends to the screen while it meters a moving programme with the panels
// below the label strip on: a few image uploads per redraw, never through the widgets' repaint,
// and the window showing the surface pixel for pixel wherever no control stands over it.
#include <gtest/gtest.h>

#include <QScreen>
#include <array>
#include <cstdio>
#include <cmath>
#include <numbers>

#include "app/MeterControls.h"
#include "tests/app/MeterWindowFixture.h"

namespace ppm {
namespace {

struct PanelsCase {
  const char* Name;
  const char* Settings;
  int MostUploads;  // in any one present of the run, its start included
  int MostPixels;   // uploaded, on average a present
};

std::ostream& operator<<(std::ostream& os, const PanelsCase& c) { return os << c.Name; }

class WindowPresents : public test::MeterWindow, public ::testing::WithParamInterface<PanelsCase> {
 protected:
  // Two tones, 1 kHz on A and 1.3 kHz on B, whose level swells and falls by 20 dB every 2.5 s:
  // both needles move at every buffer, the loudness figures, the correlation and the stereo
  // picture with them. Each buffer is followed by a wait, so that the window presents as it
  // does at 80 buffers a second.
  void Programme(int buffers) {
    std::array<double, 2 * FramesPerBuffer> frames{};
    for (int b = 0; b < buffers; ++b) {
      const double level = 0.5 * std::pow(10.0, -(0.5 + 0.5 * std::sin(b * 0.2)));
      for (std::size_t k = 0; k < FramesPerBuffer; ++k) {
        const double t = static_cast<double>(Frame++) / 48000.0;
        frames[2 * k] = level * std::sin(2.0 * std::numbers::pi * 1000.0 * t);
        frames[2 * k + 1] = 0.7 * level * std::sin(2.0 * std::numbers::pi * 1300.0 * t);
      }
      ASSERT_TRUE(Device->ReturnNext(test::CaptureBuffer(frames, FramesPerBuffer)));
      QApplication::processEvents();
      QTest::qWait(12);
    }
    Settle();
  }

  std::int64_t Frame = 0;
};

TEST_P(WindowPresents, AFewUploadsARedrawAndTheScreenShowsTheSurface) {
  Start(QString::fromLatin1(GetParam().Settings));
  Programme(40);
  const TForm1::PresentCounts before = Form1->Presents();
  Programme(160);
  const TForm1::PresentCounts& after = Form1->Presents();
  const int presents = after.Presents - before.Presents;
  // At 80 buffers a second and one present a refresh period at most, most buffers present.
  EXPECT_GE(presents, 60);
  EXPECT_LE(after.MostUploads, GetParam().MostUploads);
  const double pixels = static_cast<double>(after.UploadedPixels - before.UploadedPixels) / presents;
  std::printf("uploads per present: %.2f over %d presents, at most %d; %.0f pixels a present\n",
              static_cast<double>(after.Uploads - before.Uploads) / presents, presents,
              after.MostUploads, pixels);
  EXPECT_LE(pixels, GetParam().MostPixels);
  EXPECT_EQ(after.Repainted, before.Repainted) << "a present reached under a control";

  // The window's pixels, as the platform holds them, against the surface, once the last drawing
  // is presented (by the fallback, twice the refresh period after it).
  QTest::qWait(200);
  const QImage shown = Form1->screen()->grabWindow(Form1->winId()).toImage().convertToFormat(
      QImage::Format_RGB32);
  const QImage& surface = Form1->Surface();
  ASSERT_EQ(shown.size(), Form1->size());
  int differing = 0;
  for (int y = 2; y < shown.height() - 2; ++y) {
    for (int x = 2; x < shown.width() - 2; ++x) {
      const QPoint at(x, y);
      bool covered = false;
      for (const QWidget* control : {static_cast<QWidget*>(Form1->Label2),
                                     static_cast<QWidget*>(Form1->Label3),
                                     static_cast<QWidget*>(Form1->MSbutton)}) {
        covered = covered || (control->isVisible() && control->geometry().contains(at));
      }
      if (!covered && shown.pixel(at) != surface.pixel(x - 2, y - 2)) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, WindowPresents,
    ::testing::Values(
        // The two needles' areas lie far apart: each is sent on its own, two uploads (three
        // where levelling them costs more than an upload), never one rectangle across both dials
        // (that is some 30 000 pixels a present; each on its own, under 5 000).
        PanelsCase{"Plain", "[General]\nSize=600\n", 3, 8000},
        // The goniometer's picture changes most of its square at each redraw.
        PanelsCase{"StripCorrelationGoniometer",
                   "[General]\nSize=600\nLoudness=1\nCorrelation=1\nGoniometer=1\n", 3, 70000},
        // The peak readouts stand either side of the channel labels, which no upload reaches
        // under: while they climb, they are two uploads of their own.
        PanelsCase{"WithReadouts",
                   "[General]\nSize=600\nLoudness=1\nCorrelation=1\nGoniometer=1\nPeakReadout=1\n", 4,
                   70000}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm
