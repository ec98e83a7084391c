#include <gtest/gtest.h>

#include <functional>

#include <array>
#include <optional>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include "display/FontSize.h"
#include "tests/display/qt/MeterSurface.h"

namespace ppm {
namespace {

using test::MeterSurface;
using Drawing = QtMeterCanvas::Drawing;

constexpr QRgb Black = 0xFF000000u;
constexpr QRgb White = 0xFFFFFFFFu;
constexpr QRgb Grey = 0xFF5A5A5Au;  // the surface before anything is drawn

QRect ChangedPixels(const QImage& before, const QImage& after) {
  QRect changed;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) changed |= QRect(x, y, 1, 1);
    }
  }
  return changed;
}

// Every test runs with the cached drawing and with plain QPainter drawing.
class CanvasPixelsTest : public testing::TestWithParam<Drawing> {};

INSTANTIATE_TEST_SUITE_P(Drawings, CanvasPixelsTest,
                         testing::Values(Drawing::Cached, Drawing::Plain),
                         [](const auto& info) {
                           return info.param == Drawing::Cached ? "Cached" : "Plain";
                         });

TEST_P(CanvasPixelsTest, OnePixelLineSetsItsStartAndLeavesItsEndInEveryDirection) {
  for (const std::int32_t width : {0, 1}) {
    for (int dx = -5; dx <= 5; ++dx) {
      for (int dy = -5; dy <= 5; ++dy) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::black);
        QtMeterCanvas canvas(image, GetParam());
        canvas.SetPenColor(0xFFFFFF);
        canvas.SetPenWidth(width);
        canvas.MoveTo(8, 8);
        canvas.LineTo(8 + dx, 8 + dy);
        canvas.Release();
        const bool zeroLength = dx == 0 && dy == 0;
        EXPECT_EQ(image.pixel(8, 8), zeroLength ? Black : White) << dx << "," << dy;
        if (!zeroLength) {
          EXPECT_EQ(image.pixel(8 + dx, 8 + dy), Black) << dx << "," << dy;
        }
        // Drawn again in black with the same pen, the line leaves nothing behind.
        canvas.SetPenColor(0x000000);
        canvas.MoveTo(8, 8);
        canvas.LineTo(8 + dx, 8 + dy);
        QImage black(16, 16, QImage::Format_RGB32);
        black.fill(Qt::black);
        EXPECT_EQ(image, black) << dx << "," << dy;
      }
    }
  }
}

TEST_P(CanvasPixelsTest, FaceAt420BlackFieldTicksAndBevelShades) {
  MeterSurface meter(420, GetParam());
  meter.Paint();
  const QImage& image = meter.Image;
  EXPECT_EQ(image.pixel(60, 100), Black);
  EXPECT_EQ(image.pixel(200, 170), Black);  // the label strip below the frame
  // Ticks one pixel wide (420 gives a tick width of 1): the inner end set, the outer end not.
  EXPECT_EQ(image.pixel(43, 92), White);
  EXPECT_EQ(image.pixel(33, 82), Black);
  EXPECT_EQ(image.pixel(34, 83), White);
  EXPECT_EQ(image.pixel(243, 92), White);  // the right dial's, 200 pixels on
  EXPECT_EQ(image.pixel(233, 82), Black);
  EXPECT_EQ(image.pixel(110, 64), White);
  EXPECT_EQ(image.pixel(110, 52), White);
  EXPECT_EQ(image.pixel(110, 51), Black);
  // Bevel strips: top, left, right, bottom; the inner edge outlined in black.
  EXPECT_EQ(image.pixel(209, 8), qRgb(32, 32, 26));
  EXPECT_EQ(image.pixel(8, 72), qRgb(37, 37, 41));
  EXPECT_EQ(image.pixel(409, 72), qRgb(37, 37, 41));
  EXPECT_EQ(image.pixel(209, 137), qRgb(51, 51, 67));
  EXPECT_EQ(image.pixel(209, 16), Black);
}

TEST_P(CanvasPixelsTest, NumeralsStandOnBlackBoxesOfTheirCell) {
  MeterSurface meter(420, GetParam());
  meter.Paint();
  meter.Canvas.SetBrushColor(0x0000FF);
  meter.Canvas.FillRect(0, 0, 416, 186);
  meter.Canvas.SetBrushColor(0x000000);
  const QImage red = meter.Image.copy();
  DrawNumbers(meter.Canvas, meter.Geometry, meter.Geometry.PivotAX, meter.Geometry.PivotY);
  const QImage& image = meter.Image;
  // "4" at (107, 24): the box starts at its corner, the pixel before it keeps the red.
  EXPECT_EQ(image.pixel(107, 24), Black);
  EXPECT_EQ(image.pixel(106, 24), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(107, 23), qRgb(255, 0, 0));
  int white = 0;
  for (int y = 24; y < 24 + 22; ++y) {
    for (int x = 107; x < 107 + 11; ++x) white += image.pixel(x, y) == White ? 1 : 0;
  }
  EXPECT_GT(white, 20);
  const QRect changed = ChangedPixels(red, image);
  EXPECT_EQ(changed.topLeft(), QPoint(32, 24));  // "1" at (32, 48), "4" the highest at y 24
}

TEST_P(CanvasPixelsTest, NeedleMovesWithoutLeavingAnythingAndStaysInTheClip) {
  MeterSurface moved(420, GetParam());
  moved.Paint();
  const QImage face = moved.Image.copy();
  moved.Needles(60, 240);
  moved.Needles(128, 213);

  MeterSurface direct(420, GetParam());
  direct.Paint();
  direct.Needles(128, 213);
  EXPECT_EQ(moved.Image, direct.Image);

  const QImage& image = direct.Image;
  EXPECT_EQ(image.pixel(109, 53), White);  // tip of position 128
  EXPECT_EQ(image.pixel(361, 67), White);  // tip of position 213 on the right dial
  const QRect changed = ChangedPixels(face, image);
  EXPECT_TRUE(QRect(0, 0, 418, 129).contains(changed)) << changed.x() << "," << changed.y()
                                                       << " " << changed.width() << "x"
                                                       << changed.height();
}

TEST_P(CanvasPixelsTest, FirstNeedlesAfterARepaintLeaveNoBlackLineOnTheFace) {
  MeterSurface meter(462, GetParam());
  meter.Paint();
  meter.Needles(100, 100);
  MeterSurface reference(462, GetParam());
  reference.Paint();
  // The same needles drawn by hand in white over the face: nothing else may differ.
  reference.Canvas.SetClipRect(0, 0, 460, 142);
  reference.Canvas.SetPenColor(0xFFFFFF);
  reference.Canvas.SetPenWidth(3);
  const Point tipA = DialPoint(120, 174, DialAngle(ScaleDegrees(100)), 116);
  reference.Canvas.MoveTo(340, 174);
  reference.Canvas.LineTo(tipA.X + 220, tipA.Y);
  reference.Canvas.MoveTo(120, 174);
  reference.Canvas.LineTo(tipA.X, tipA.Y);
  EXPECT_EQ(meter.Image, reference.Image);
}

struct LampCase {
  bool Left;
  bool Lit;
  QRgb Fill;
};

class LampPixelsTest : public testing::TestWithParam<std::tuple<Drawing, LampCase>> {};

TEST_P(LampPixelsTest, DiscFillsItsBoxRightAndBottomEdgesExcluded) {
  const auto& [drawing, lamp] = GetParam();
  MeterSurface meter(420, drawing);
  meter.Paint();
  const int left = lamp.Left ? 181 : 381;
  // A grey ground around the box, so that the black outline shows as a change too.
  meter.Canvas.SetBrushColor(0x5A5A5A);
  meter.Canvas.FillRect(left - 6, 21, left + 20, 47);
  const QImage face = meter.Image.copy();
  meter.Lamp(lamp.Left, lamp.Lit);
  EXPECT_EQ(ChangedPixels(face, meter.Image), QRect(left, 27, 14, 14));
  EXPECT_EQ(meter.Image.pixel(left + 7, 34), lamp.Fill);
  EXPECT_EQ(meter.Image.pixel(left + 7, 27), Black);  // the one-pixel black outline
}

INSTANTIATE_TEST_SUITE_P(
    Lamps, LampPixelsTest,
    testing::Combine(testing::Values(Drawing::Cached, Drawing::Plain),
                     testing::Values(LampCase{true, true, qRgb(255, 0, 0)},
                                     LampCase{true, false, qRgb(41, 0, 0)},
                                     LampCase{false, true, qRgb(255, 0, 0)},
                                     LampCase{false, false, qRgb(41, 0, 0)})));

TEST_P(CanvasPixelsTest, DrawnRegionHoldsEveryChangedPixelAndIsThenForgotten) {
  MeterSurface meter(600, GetParam());
  meter.Paint();
  EXPECT_EQ(meter.Canvas.TakeDrawnRegion(), QRegion(meter.Image.rect()));
  meter.Needles(30, 30);
  meter.Canvas.TakeDrawnRegion();
  const QImage before = meter.Image.copy();
  meter.Lamp(true, true);
  meter.Needles(200, 90);
  const QRegion drawn = meter.Canvas.TakeDrawnRegion();
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (before.pixel(x, y) != meter.Image.pixel(x, y)) {
        ASSERT_TRUE(drawn.contains(QPoint(x, y))) << x << "," << y;
      }
    }
  }
  EXPECT_TRUE(QRegion(0, 0, 597, 184).united(QRect(259, 38, 20, 20)).contains(drawn.boundingRect()));
  EXPECT_TRUE(meter.Canvas.TakeDrawnRegion().isEmpty());
}

// A picture is written pixel for pixel, each made opaque whatever its top byte, where clip and
// surface let it, from the matching place in its rows; the drawn region is what it wrote; a
// picture with fewer pixels than its size draws nothing; the brush stays as it was.
TEST_P(CanvasPixelsTest, APictureIsWrittenPixelForPixelCutByTheClipAndTheSurfacesEdges) {
  constexpr std::int32_t Width = 4;
  constexpr std::int32_t Height = 3;
  std::vector<std::uint32_t> picture;
  for (std::uint32_t i = 0; i < Width * Height; ++i) picture.push_back(0xAB000000u | (i * 0x102030u));
  const auto expectPicture = [&](const QImage& image, const QImage& before, QPoint at,
                                 const QRect& shown) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QPoint p(x, y);
        const QRgb expected =
            shown.contains(p)
                ? 0xFF000000u | picture[static_cast<std::size_t>((y - at.y()) * Width + x - at.x())]
                : before.pixel(p);
        ASSERT_EQ(image.pixel(p), expected) << x << "," << y;
      }
    }
  };
  struct Case {
    const char* What;
    QPoint At;
    std::optional<QRect> Clip;
    QRect Shown;  // in the surface's pixels
  };
  MeterSurface probe(600, GetParam());
  const int bottom = probe.Image.height() - 1;
  const int right = probe.Image.width() - 1;
  for (const Case& c : {Case{"whole", {10, 20}, std::nullopt, QRect(10, 20, Width, Height)},
                        Case{"cut by the clip", {10, 20}, QRect(11, 21, 2, 9), QRect(11, 21, 2, 2)},
                        Case{"over the bottom left corner", {-2, bottom}, std::nullopt,
                             QRect(0, bottom, 2, 1)},
                        Case{"over the top right corner", {right - 1, -1}, std::nullopt,
                             QRect(right - 1, 0, 2, 2)},
                        Case{"outside the clip", {10, 20}, QRect(40, 40, 5, 5), QRect()}}) {
    SCOPED_TRACE(c.What);
    MeterSurface meter(600, GetParam());
    if (c.Clip) {
      meter.Canvas.SetClipRect(c.Clip->left(), c.Clip->top(), c.Clip->right() + 1,
                               c.Clip->bottom() + 1);
    }
    const QImage before = meter.Image.copy();
    meter.Canvas.DrawPixels(c.At.x(), c.At.y(), Width, Height, picture);
    EXPECT_EQ(meter.Canvas.TakeDrawnRegion(), QRegion(c.Shown));
    expectPicture(meter.Image, before, c.At, c.Shown);
  }

  MeterSurface meter(600, GetParam());
  const QImage before = meter.Image.copy();
  meter.Canvas.DrawPixels(10, 20, Width, Height,
                          std::span<const std::uint32_t>(picture).first(Width * Height - 1));
  EXPECT_TRUE(meter.Canvas.TakeDrawnRegion().isEmpty());
  EXPECT_EQ(meter.Image, before) << "a picture short of a pixel drew";
  meter.Canvas.SetBrushColor(0x0000FF);
  meter.Canvas.DrawPixels(10, 20, Width, Height, picture);
  meter.Canvas.FillRect(30, 30, 31, 31);
  EXPECT_EQ(meter.Image.pixel(30, 30), qRgb(255, 0, 0)) << "the brush changed";
}

// A needle at rest is erased and drawn back along the same line every buffer, and a dark lamp
// drawn dark again: the cached canvas leaves such a repeat of a buffer's drawing undrawn and has
// nothing to present for it, and draws a run again whenever it differs from the last one or
// anything else was drawn since. The pixels stay those of plain drawing.
TEST(RepeatedNeedlesTest, ARepeatDrawsNothingAndEveryOtherRunIsDrawnAsPlainDrawingDrawsIt) {
  MeterSurface cached(600, Drawing::Cached);
  MeterSurface plain(600, Drawing::Plain);
  const auto both = [&](const auto& step) {
    step(cached);
    step(plain);
  };
  both([](MeterSurface& meter) { meter.Paint(); });
  cached.Canvas.TakeDrawnRegion();

  struct Step {
    const char* What;
    std::function<void(MeterSurface&)> Draw;
    bool Drawn;  // whether the cached canvas has anything to present afterwards
  };
  // A needle's erase line lies where the last cycle drew it: a needle that stopped is still
  // erased along its old line once, and only the cycle after that repeats the one before.
  const auto needles = [](std::int32_t a, std::int32_t b) {
    return [a, b](MeterSurface& m) { m.Needles(a, b); };
  };
  const auto darkLampAndNeedles = [](MeterSurface& m) {
    m.Lamp(false, false);
    m.Needles(200, 91);
  };
  const std::vector<Step> steps = {
      {"the first needles after the repaint (erased on the pivot row)", needles(30, 90), true},
      {"the needles stopped: erased on their lines", needles(30, 90), true},
      {"a repeat", needles(30, 90), false},
      {"and another", needles(30, 90), false},
      {"B moves (the run differs only near its end)", needles(30, 91), true},
      {"B stopped: erased on its old line", needles(30, 91), true},
      {"a repeat", needles(30, 91), false},
      {"A moves (the run differs near its start)", needles(200, 91), true},
      {"A stopped", needles(200, 91), true},
      {"a lamp between (it begins the next run)", [](MeterSurface& m) { m.Lamp(true, true); }, true},
      {"the needles after the lamp", needles(200, 91), true},
      {"the needles alone: a new run", needles(200, 91), true},
      {"a repeat", needles(200, 91), false},
      {"a dark lamp and the needles", darkLampAndNeedles, true},
      {"the same again, as every quiet buffer draws them", darkLampAndNeedles, false},
      {"and again", darkLampAndNeedles, false},
      // The same lamp as the last run's first drawing, on what that run left: nothing to draw.
      {"the dark lamp alone, its drawing asked for at once", [](MeterSurface& m) { m.Lamp(false, false); }, false},
      {"the needles end that run", needles(200, 91), true},
      {"the whole buffer again", darkLampAndNeedles, false},
      {"a repaint between", [](MeterSurface& m) { m.Paint(); }, true},
      {"the needles after the repaint", needles(200, 91), true},
      {"erased on their lines again", needles(200, 91), true},
      {"a repeat", needles(200, 91), false},
      {"the numerals between", [](MeterSurface& m) { m.Confirm(); }, true},
      {"the needles after them (one run with them)", needles(200, 91), true},
      {"the needles alone", needles(200, 91), true},
      {"a repeat", needles(200, 91), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(&step - steps.data()) + ": " + step.What);
    const QImage before = cached.Image.copy();
    both(step.Draw);
    const QRegion drawn = cached.Canvas.TakeDrawnRegion();
    EXPECT_EQ(!drawn.isEmpty(), step.Drawn);
    if (!step.Drawn) {
      EXPECT_EQ(cached.Image, before);
    }
    ASSERT_EQ(cached.Image, plain.Image);
  }
}

// A buffer whose needle moved draws again what the erasing and the needles reach, and leaves
// the ticks far from both needles as the last buffer left them: what it has to present lies
// around the needles, every pixel still that of plain drawing. Only a buffer that begins on what
// the last one left saves so: the first after a repaint, or after anything drawn over the dials,
// draws every tick.
TEST(RepeatedNeedlesTest, AMovingNeedleLeavesTheTicksFarFromItUndrawn) {
  MeterSurface cached(600, Drawing::Cached);
  MeterSurface plain(600, Drawing::Plain);
  const MeterGeometry& g = cached.Geometry;
  const auto both = [&](const auto& step) {
    step(cached);
    step(plain);
  };
  both([](MeterSurface& m) { m.Paint(); });
  both([](MeterSurface& m) { m.Needles(20, 20); });
  both([](MeterSurface& m) { m.Needles(20, 20); });
  cached.Canvas.TakeDrawnRegion();
  // Both needles stand low on the left of their dials: the right half of each dial, with its
  // ticks, is far from them.
  const QRegion far =
      QRegion(QRect(QPoint(g.PivotAX + 20, 0), QPoint(g.PivotAX + g.PivotBOffset / 2, g.PivotY))) +
      QRect(QPoint(g.PivotAX + g.PivotBOffset + 20, 0),
            QPoint(g.PivotAX + 3 * g.PivotBOffset / 2, g.PivotY));
  for (const std::int32_t position : {22, 25, 30, 28}) {
    SCOPED_TRACE(position);
    both([position](MeterSurface& m) { m.Needles(position, position); });
    const QRegion drawn = cached.Canvas.TakeDrawnRegion();
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_FALSE(drawn.intersects(far)) << "drew the ticks far from the needles";
    ASSERT_EQ(cached.Image, plain.Image);
  }
  // After a repaint every tick is drawn with the needles.
  both([](MeterSurface& m) { m.Paint(); });
  cached.Canvas.TakeDrawnRegion();
  both([](MeterSurface& m) { m.Needles(30, 30); });
  EXPECT_TRUE(cached.Canvas.TakeDrawnRegion().intersects(far));
  ASSERT_EQ(cached.Image, plain.Image);
}

// What else a buffer draws, a readout or a bar, keeps the saving of the needles at rest while it
// stays below the dials, in the label strip, whether it is drawn before the buffer's drawing ends
// or between two buffers; drawn over the dials it costs the saving of the next buffer or two, as
// a repaint does. The pixels stay those of plain drawing throughout.
TEST(RepeatedNeedlesTest, AReadoutInTheLabelStripKeepsTheSavingAndOneOverTheDialsEndsIt) {
  MeterSurface cached(600, Drawing::Cached);
  MeterSurface plain(600, Drawing::Plain);
  const auto both = [&](const auto& step) {
    step(cached);
    step(plain);
  };
  both([](MeterSurface& meter) { meter.Paint(); });
  const MeterGeometry& g = cached.Geometry;
  const QRect labelStrip(0, g.BevelBottom, cached.Image.width(),
                         cached.Image.height() - g.BevelBottom);

  int readouts = 0;  // a new text every time, as a peak readout shows
  const auto readout = [&readouts](std::int32_t x, std::int32_t y) {
    return [x, y, text = std::to_string(-100 + readouts++) + " dB"](MeterSurface& m) {
      m.Canvas.SetFontName("arial");
      m.Canvas.SetFontSize(10);
      m.Canvas.SetFontColor(0xFFFFFF);
      m.Canvas.SetBrushColor(0x000000);
      m.Canvas.TextOut(x, y, text);
    };
  };
  const auto inStrip = [&] { return readout(g.PivotAX, g.BevelBottom + 4); };
  // Across the left needle, which stands near upright.
  const auto overDial = [&] { return readout(g.PivotAX - 20, g.ClipBottom - 30); };
  // A loudness bar in the strip, its length changing every buffer.
  const auto bar = [&g](std::int32_t length) {
    return [&g, length](MeterSurface& m) {
      m.Canvas.SetBrushColor(0x00FF00);
      m.Canvas.FillRect(g.PivotAX + 100, g.BevelBottom + 6, g.PivotAX + 100 + length,
                        g.BevelBottom + 12);
    };
  };
  // The lamps, the needles and then something else, before the end of the buffer's drawing.
  const auto bufferWith = [](std::function<void(MeterSurface&)> extra) {
    return [extra](MeterSurface& m) {
      m.Lamp(true, false);
      m.Lamp(false, false);
      m.Canvas.SetPenStyle(PenStyle::Solid);
      DrawNeedles(m.Canvas, m.Geometry, m.Tips, ScaleDegrees(120), ScaleDegrees(80));
      extra(m);
      m.Canvas.EndBufferDrawing();
    };
  };
  const auto between = [](std::function<void(MeterSurface&)> extra) {
    return [extra](MeterSurface& m) {
      extra(m);
      m.Lamp(true, false);
      m.Lamp(false, false);
      m.Needles(120, 80);
    };
  };

  struct Step {
    const char* What;
    std::function<void(MeterSurface&)> Draw;
    bool DialsDrawn;  // whether the cached canvas drew anything above the label strip
  };
  // A picture in the strip, or across the left needle.
  const std::vector<std::uint32_t> pixels(40 * 10, 0x00FF00u);
  const auto picture = [&pixels](std::int32_t x, std::int32_t y) {
    return [&pixels, x, y](MeterSurface& m) { m.Canvas.DrawPixels(x, y, 40, 10, pixels); };
  };
  const auto pictureInStrip = picture(g.PivotAX + 100, g.BevelBottom + 4);
  const auto pictureOverDial = picture(g.PivotAX - 20, g.ClipBottom - 30);
  const std::vector<Step> steps = {
      {"the first buffer after the repaint", bufferWith(inStrip()), true},
      {"the needles stopped: erased on their lines", bufferWith(inStrip()), true},
      {"a repeat with a new readout in the strip", bufferWith(inStrip()), false},
      {"and another", bufferWith(inStrip()), false},
      {"a bar in the strip too", bufferWith(bar(40)), false},
      {"the readout between two buffers", between(inStrip()), false},
      {"the bar between two buffers", between(bar(90)), false},
      {"a readout over the dial", bufferWith(overDial()), true},
      {"again, over what this buffer drew", bufferWith(overDial()), true},
      {"the readout back in the strip", bufferWith(inStrip()), true},
      {"the saving is back", bufferWith(inStrip()), false},
      {"a readout over the dial between two buffers", between(overDial()), true},
      {"the buffer after it", bufferWith(inStrip()), true},
      {"the saving is back", bufferWith(inStrip()), false},
      {"a picture in the strip", bufferWith(pictureInStrip), false},
      {"a picture in the strip between two buffers", between(pictureInStrip), false},
      {"a picture over the dial", bufferWith(pictureOverDial), true},
      {"the picture back in the strip", bufferWith(pictureInStrip), true},
      {"the saving is back", bufferWith(pictureInStrip), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(&step - steps.data()) + ": " + step.What);
    const QImage before = cached.Image.copy();
    both(step.Draw);
    const QRegion drawn = cached.Canvas.TakeDrawnRegion();
    EXPECT_EQ(!drawn.subtracted(labelStrip).isEmpty(), step.DialsDrawn);
    if (!step.DialsDrawn) {
      EXPECT_EQ(cached.Image.copy(0, 0, cached.Image.width(), g.BevelBottom),
                before.copy(0, 0, before.width(), g.BevelBottom));
    }
    ASSERT_EQ(cached.Image, plain.Image);
  }
}

TEST(FontPixelSizeTest, PointsAt96DotsPerInchRoundedAndBounded) {
  const std::array<std::pair<std::int32_t, std::int32_t>, 7> cases{
      {{16, 21}, {14, 19}, {20, 27}, {3, 4}, {0, 1}, {-5, 1}, {2000000000, 2048}}};
  for (const auto& [points, pixels] : cases) {
    EXPECT_EQ(FontPixelSize(points), pixels) << points;
  }
}

TEST(FontPixelSizeTest, ArialResolvesToAFaceWithArialsMetrics) {
  // Without fonts-liberation fontconfig would put some other face, with other cells, on the dial.
  EXPECT_EQ(QFontInfo(QFont(QStringLiteral("arial"))).family(), QStringLiteral("Liberation Sans"));
}

// The canvas keeps the font it made until the name or the size changes: every text must still come
// out in the font set at that moment, also after the painter on the surface was ended and begun
// again, and TextWidth must be the advance TextOut gives the text's box.
TEST(TextFontTest, EveryTextIsDrawnAndMeasuredInTheFontSetForIt) {
  struct Step {
    const char* Name;
    std::int32_t Points;
    const char* Text;
  };
  const Step steps[] = {{"arial", 16, "7"},        {"arial", 16, "-12.5"}, {"arial", 10, "-12.5"},
                        {"Liberation Serif", 10, "4"}, {"arial", 10, "4"},     {"arial", 16, "4"}};
  QImage reused(200, 40, QImage::Format_RGB32);
  QtMeterCanvas canvas(reused);
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.Name) + " " + std::to_string(step.Points) + " " + step.Text);
    QImage fresh(200, 40, QImage::Format_RGB32);
    for (QImage* image : {&reused, &fresh}) image->fill(Qt::red);
    QtMeterCanvas reference(fresh);
    for (QtMeterCanvas* c : {&canvas, &reference}) {
      c->SetFontName(step.Name);
      c->SetFontSize(step.Points);
      c->SetFontColor(0xFFFFFF);
      c->SetBrushColor(0x000000);
      c->TextOut(3, 2, step.Text);
    }
    canvas.Release();  // the next step begins a new painter on the reused surface
    reference.Release();
    EXPECT_EQ(reused, fresh);
    QFont font(QString::fromLatin1(step.Name));
    font.setPixelSize(FontPixelSize(step.Points));
    const int advance = QFontMetrics(font).horizontalAdvance(QString::fromLatin1(step.Text));
    EXPECT_EQ(canvas.TextWidth(step.Text), advance);
    // The opaque box is exactly that wide: black from x 3 to 3 + advance, red after it.
    EXPECT_EQ(fresh.pixel(3 + advance - 1, 3), qRgb(0, 0, 0));
    EXPECT_EQ(fresh.pixel(3 + advance, 3), qRgb(255, 0, 0));
  }
}

// A text drawn again is written from the pixels it left the first time: the cached canvas must
// still draw every text exactly as QPainter does, wherever, in whatever colours and font, and
// wherever a clip, the image's edge or ink outside the cell means it cannot stand for a drawing.
TEST(TextFromMemoryTest, EveryTextEqualsPlainDrawingWhereverAndInWhateverColoursItIsDrawn) {
  QImage cachedImage(220, 90, QImage::Format_RGB32);
  QImage plainImage(220, 90, QImage::Format_RGB32);
  for (QImage* image : {&cachedImage, &plainImage}) image->fill(QColor(90, 90, 90));
  QtMeterCanvas cached(cachedImage, Drawing::Cached);
  QtMeterCanvas plain(plainImage, Drawing::Plain);

  struct Step {
    const char* What;
    const char* Font;
    std::int32_t Points;
    Colour Ink;
    Colour Box;
    std::int32_t X, Y;
    const char* Text;
    std::optional<QRect> Clip;
  };
  // Loudness figures, with the minus sign they are drawn with.
  const char* const momentary = "M \xE2\x88\x92" "23.4";
  const char* const integrated = "I \xE2\x88\x92" "21.4 LUFS";
  const char* const truePeak = "TP \xE2\x88\x92" "1.0";
  const Step steps[] = {
      {"first drawing", "arial", 11, 0xFFFFFF, 0x000000, 4, 4, momentary, {}},
      {"again elsewhere", "arial", 11, 0xFFFFFF, 0x000000, 60, 30, momentary, {}},
      {"in other colours", "arial", 11, 0x00C000, 0x202020, 9, 50, momentary, {}},
      {"ink and box alike", "arial", 11, 0x404040, 0x404040, 4, 4, "S +1.0", {}},
      {"then in two colours", "arial", 11, 0x0000FF, 0x404040, 100, 4, "S +1.0", {}},
      {"whole", "arial", 11, 0xFFFFFF, 0x000000, 10, 70, integrated, {}},
      {"cut by the clip", "arial", 11, 0xFFFF00, 0x000000, 150, 20, integrated,
       QRect(150, 20, 30, 8)},
      {"within a clip that holds it", "arial", 11, 0xFFFFFF, 0x000000, 4, 20, truePeak,
       QRect(0, 0, 220, 90)},
      {"past the image's right edge", "arial", 11, 0xFFFFFF, 0x000000, 200, 40, truePeak, {}},
      {"another font, the same text", "arial", 16, 0xFFFFFF, 0x000000, 4, 4, momentary, {}},
      // j reaches left of its cell, f right of it, onto what is there.
      {"ink outside the cell", "Liberation Serif", 16, 0xFFFFFF, 0x000000, 100, 40, "jf", {}},
      {"and again over other ink", "Liberation Serif", 16, 0xFF0000, 0x0000FF, 104, 44, "jf",
       {}},
      {"its cell at the image's left edge", "Liberation Serif", 16, 0xFFFFFF, 0x000000, 0, 60,
       "jf", {}},
      {"a blank", "arial", 11, 0xFFFFFF, 0x000000, 30, 30, "  ", {}},
      {"the blank again", "arial", 11, 0xFFFFFF, 0x800000, 34, 34, "  ", {}},
      {"nothing", "arial", 11, 0xFFFFFF, 0x800000, 34, 34, "", {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.What) + ": " + step.Text);
    for (QtMeterCanvas* c : {&cached, &plain}) {
      c->SetFontName(step.Font);
      c->SetFontSize(step.Points);
      c->SetFontColor(step.Ink);
      c->SetBrushColor(step.Box);
      if (step.Clip) {
        c->SetClipRect(step.Clip->left(), step.Clip->top(), step.Clip->right() + 1,
                       step.Clip->bottom() + 1);
      } else {
        c->ClearClip();
      }
      c->TextOut(step.X, step.Y, step.Text);
    }
    ASSERT_EQ(cachedImage, plainImage);
  }
}

TEST(MeterPictureTest, SavesTheFaceWithNeedlesAndALitLamp) {
  MeterSurface meter(600, Drawing::Cached);
  meter.Paint();
  meter.Lamp(true, true);
  meter.Lamp(false, false);
  meter.Needles(150, 90);
  meter.Needles(170, 110);
  const QString path = QStringLiteral(PPM_TEST_ARTEFACT_DIR "/meter-face-600.png");
  ASSERT_TRUE(meter.Image.save(path));
  EXPECT_EQ(meter.Image.pixel(268, 47), qRgb(255, 0, 0));
}

}  // namespace
}  // namespace ppm
