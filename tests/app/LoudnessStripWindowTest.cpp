// The loudness strip in the meter window, drawn on the window's own surface by the Qt canvas and
// checked pixel for pixel against the face and the strip drawn the same way on a surface of their
// own: the window grows by the strip, below the label strip or, without it, below the frame, and
// its size hints follow; the short-term figure is coloured by the target; a click on the strip
// resets it, a drag from it moves the window, a double-click on it keeps the label strip. Off, the
// window is what it was without the strip, size and pixels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <map>
#include <string>

#include "app/MeterControls.h"
#include "display/FacePainter.h"
#include "display/LoudnessStripPainter.h"
#include "display/qt/QtMeterCanvas.h"
#include "tests/app/MeterWindowFixture.h"

namespace ppm {
namespace {

using F = LoudnessField;
const std::string Minus = "\xE2\x88\x92";
const std::string Dash = "\xE2\x80\x93";

// The figures the strip shows, by field: a figure and, for the integrated value, its difference.
using Figures = std::map<F, std::pair<std::string, std::string>>;
const Figures Undefined{{F::Momentary, {Dash, ""}}, {F::ShortTerm, {Dash, ""}},
                        {F::Integrated, {Dash, ""}}, {F::Range, {Dash, ""}},
                        {F::TruePeak, {Dash, ""}}};

class LoudnessStripWindow : public test::MeterWindow {
 protected:
  void StartWith(bool loudness, int target = -23, bool labelStrip = true) {
    Start(QStringLiteral("[General]\nSize=%1\nLoudness=%2\nLoudnessTarget=%3\nShowMS=%4\n")
              .arg(Size)
              .arg(loudness ? 1 : 0)
              .arg(target)
              .arg(labelStrip ? 1 : 0));
  }

  LoudnessStripPlan Plan() const { return PlanLoudnessStrip(Form1->Layout().MeterWidth); }

  // A surface like the window's, painted as a repaint paints it: the face over the window's
  // height and, if given, the strip with these figures in their inks.
  QImage Expected(const Figures* figures, Colour shortTermInk = LoudnessFigureColour) const {
    const QImage& surface = Form1->Surface();
    QImage image(surface.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QtMeterCanvas canvas(image);
    NeedleTips tips;
    ScaleTable table;
    const qreal ratio = Form1->devicePixelRatioF();
    PaintFace(canvas, Form1->Meter().Geometry(), tips, table, qRound(Form1->width() * ratio),
              qRound(Form1->height() * ratio));
    if (figures != nullptr) {
      const LoudnessStripPlace& place = Form1->Meter().LoudnessPlace();
      const LoudnessSlots laidOut = LayOutLoudnessStrip(canvas, place);
      ClearLoudnessStrip(canvas, place);
      for (const F field : LoudnessFields) {
        if (!laidOut[IndexOf(field)].Shown) continue;
        const auto& [figure, difference] = figures->at(field);
        DrawLoudnessFigure(canvas, place, laidOut[IndexOf(field)],
                           LoudnessFieldText(field, place.Form, figure, difference),
                           field == F::ShortTerm ? shortTermInk : LoudnessFigureColour);
      }
    }
    canvas.Release();
    return BelowTheFrame(image);
  }

  // Everything below the frame (the label strip and the loudness strip): the needles and the lamps
  // never reach it. Only what the window shows.
  QImage BelowTheFrame(const QImage& image) const {
    const int top = Form1->Meter().Geometry().BevelBottom + 1;
    const int shown = qRound((Form1->height() - 4) * Form1->devicePixelRatioF());
    return image.copy(0, top, image.width(), shown - top).convertToFormat(QImage::Format_RGB32);
  }
  QImage Shown() const { return BelowTheFrame(Form1->Surface()); }

  QPoint OnStrip() const { return Form1->LoudnessStripArea().center(); }

  std::string Text(F field) const { return Form1->Meter().Strip()->Text(field); }

  // Opens the dialog, sets the loudness row, and OK.
  void Choose(bool loudness, int targetIndex) {
    ConfirmDialog([=](TForm2& dialog) {
      dialog.LoudnessBox->setChecked(loudness);
      dialog.LoudnessTargetChoice->setCurrentIndex(targetIndex);
    });
  }

  // The meter's width: the stored size, unless the screen is narrower.
  int Width() const { return Form1->Layout().MeterWidth; }

  int Size = 462;  // the stored meter size
};

// The meter size is the parameter: the smallest the dialog offers, the design width, the largest.
class LoudnessStripOnScreen : public LoudnessStripWindow, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override { Size = GetParam(); }
};

// The window grows by the strip below the label strip; a double-click hides the label strip and
// the loudness strip moves up below the frame, keeping its height; the hints follow every change.
// Where the M-S button and the labels reach below the full window (a meter narrower than about
// 230 pixels, whose full window cuts them), the strip starts below them.
TEST_P(LoudnessStripOnScreen, TheWindowGrowsByTheStripWhereverTheLabelStripIsAndTheHintsFollow) {
  StartWith(true);
  const MeterGeometry& layout = Form1->Layout();
  const int strip = Plan().HeightPx;
  int controlsFoot = layout.HeightFull - 2;
  for (const QWidget* control : {static_cast<QWidget*>(Form1->Label2), static_cast<QWidget*>(Form1->Label3),
                                 static_cast<QWidget*>(Form1->MSbutton)}) {
    controlsFoot = std::max(controlsFoot, control->geometry().bottom() + 1);
  }
  if (Width() >= 240) {
    EXPECT_EQ(controlsFoot, layout.HeightFull - 2) << "the full window cuts a control";
  }
  EXPECT_EQ(Form1->size(), QSize(Width(), controlsFoot + strip + 2));
  EXPECT_TRUE(Fixed());
  EXPECT_EQ(Form1->LoudnessStripArea(), QRect(2, controlsFoot, Width() - 4, strip));
  EXPECT_EQ(Shown(), Expected(&Undefined));

  QTest::mouseDClick(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
  Settle();
  EXPECT_EQ(Form1->height(), layout.HeightCompact + strip);
  EXPECT_TRUE(Fixed());
  EXPECT_EQ(Form1->LoudnessStripArea(), QRect(2, layout.HeightCompact - 2, Width() - 4, strip));
  EXPECT_TRUE(Form1->Label2->isHidden()) << "a channel label on the strip";
  EXPECT_TRUE(Form1->MSbutton->isHidden());
  EXPECT_EQ(Shown(), Expected(&Undefined));

  QTest::mouseDClick(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
  Settle();
  EXPECT_EQ(Form1->height(), controlsFoot + strip + 2);
  EXPECT_TRUE(Fixed());
  EXPECT_FALSE(Form1->Label2->isHidden());
  ASSERT_NE(Form1->windowHandle(), nullptr);
  EXPECT_EQ(Form1->windowHandle()->minimumSize(), Form1->windowHandle()->maximumSize());
}

// Half a second of the EBU's tone: momentary, integrated and the true peak are defined, the
// short-term value and the range not yet (3 s). The integrated value is the tone's, -22.994
// LUFS: on the target.
TEST_P(LoudnessStripOnScreen, TheFiguresAreDrawnAsTheyAreMeasuredAndAClickResetsThem) {
  StartWith(true);
  Tone(-23.0, 0.5);
  const Figures half{{F::Momentary, {Minus + "23.0", ""}}, {F::ShortTerm, {Dash, ""}},
                     {F::Integrated, {Minus + "23.0", "0.0"}}, {F::Range, {Dash, ""}},
                     {F::TruePeak, {Minus + "23.0", ""}}};
  EXPECT_EQ(Shown(), Expected(&half));

  const QPoint place = Form1->pos();
  const int height = Form1->height();
  QTest::mouseClick(Form1.get(), Qt::LeftButton, {}, OnStrip());
  EXPECT_EQ(Text(F::Integrated), "I " + Dash);
  Figures reset = half;
  reset[F::Integrated] = {Dash, ""};
  reset[F::TruePeak] = {Dash, ""};
  EXPECT_EQ(Shown(), Expected(&reset)) << "drawn at once";
  EXPECT_EQ(Form1->pos(), place);
  EXPECT_EQ(Form1->height(), height);

  // A double-click on the strip is two resets, and the label strip stays.
  Tone(-23.0, 0.5);
  QTest::mouseClick(Form1.get(), Qt::LeftButton, {}, OnStrip());
  QTest::mouseDClick(Form1.get(), Qt::LeftButton, {}, OnStrip());
  QTest::mouseRelease(Form1.get(), Qt::LeftButton, {}, OnStrip());
  EXPECT_EQ(Form1->height(), height);
  EXPECT_EQ(Text(F::Integrated), "I " + Dash);
}

TEST_P(LoudnessStripOnScreen, ADragFromTheStripMovesTheWindowAndKeepsTheFigures) {
  StartWith(true);
  Tone(-23.0, 0.5);
  const QPoint start = Form1->pos();
  Drag(OnStrip(), {QPoint(2, 1), QPoint(20, 12), QPoint(35, 20)});
  EXPECT_EQ(Form1->pos(), start + QPoint(35, 20));
  EXPECT_EQ(Text(F::Integrated), LoudnessFieldText(F::Integrated, Plan().Form, Minus + "23.0", "0.0"))
      << "a drag is no click";
}

// Off, as at a first start, the window is the meter without the strip: its height, its surface
// and every pixel below the frame. Turned on in the dialog the window grows and the strip shows;
// turned off again, all of it is as it was.
TEST_P(LoudnessStripOnScreen, OffTheWindowIsAsWithoutTheStripSizeAndPixels) {
  StartWith(false);
  const MeterGeometry& layout = Form1->Layout();
  const qreal ratio = Form1->devicePixelRatioF();
  const QSize surface(qRound((Width() - 4) * ratio), qRound((layout.HeightFull - 4) * ratio));
  EXPECT_EQ(Form1->size(), QSize(Width(), layout.HeightFull));
  EXPECT_EQ(Form1->Surface().size(), surface);
  EXPECT_TRUE(Form1->LoudnessStripArea().isEmpty());
  EXPECT_EQ(Form1->Meter().Strip(), nullptr) << "nothing measured";
  EXPECT_EQ(Shown(), Expected(nullptr));
  Tone(-23.0, 0.2);
  EXPECT_EQ(Shown(), Expected(nullptr));

  Choose(true, 0);
  EXPECT_EQ(Form1->size().height(), Form1->LoudnessStripArea().bottom() + 1 + 2);
  EXPECT_EQ(Form1->LoudnessStripArea().height(), Plan().HeightPx);
  EXPECT_TRUE(Fixed());
  EXPECT_EQ(Shown(), Expected(&Undefined));
  Choose(false, 0);
  EXPECT_EQ(Form1->size(), QSize(Width(), layout.HeightFull));
  EXPECT_TRUE(Fixed());
  EXPECT_EQ(Form1->Surface().size(), surface);
  EXPECT_EQ(Shown(), Expected(nullptr));
  EXPECT_EQ(Form1->Meter().Strip(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(MeterSizes, LoudnessStripOnScreen, testing::Values(100, 462, 800));

struct TargetCase {
  double ToneDbfs;
  int TargetIndex;  // in the dialog's list: -23, -24, -16, -14
  Colour ShortTermInk;
};

class ShortTermColourOnScreen : public LoudnessStripWindow,
                                public testing::WithParamInterface<TargetCase> {};

int Count(const QImage& image, Colour colour) {
  const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == wanted ? 1 : 0;
  return count;
}

// Once the short-term window is full (3 s), its figure shows in one colour alone: green on the
// target, orange-red above it, blue below it.
TEST_P(ShortTermColourOnScreen, TheShortTermFigureTellsWhereTheProgrammeStandsAgainstTheTarget) {
  const TargetCase& c = GetParam();
  StartWith(true);
  Choose(true, c.TargetIndex);
  Tone(c.ToneDbfs, 3.2);
  EXPECT_EQ(Form1->Meter().Strip()->Ink(F::ShortTerm), c.ShortTermInk);
  const QImage strip = Shown();
  for (const Colour zone : {LoudnessOnTargetColour, LoudnessAboveTargetColour, LoudnessBelowTargetColour}) {
    if (zone == c.ShortTermInk) {
      EXPECT_GT(Count(strip, zone), 20) << "the short-term figure is not in its colour";
    } else {
      EXPECT_EQ(Count(strip, zone), 0) << std::hex << zone << " shows";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ShortTermColourOnScreen,
                         testing::Values(TargetCase{-23.0, 0, LoudnessOnTargetColour},
                                         TargetCase{-20.0, 1, LoudnessAboveTargetColour},
                                         TargetCase{-23.0, 2, LoudnessBelowTargetColour}));

}  // namespace
}  // namespace ppm
