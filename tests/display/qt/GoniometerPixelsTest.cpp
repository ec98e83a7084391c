// The goniometer drawn by the Qt canvas in its band of the window's surface, at meter sizes 300,
// 600 and 800 and at twice the scale: a sine on both channels in phase draws an upright line, in
// antiphase a level one, on A alone the diagonal rising to the upper left, on B alone the one
// rising to the upper right; a sine at the calibration level reaches the calibration's ring with
// its peaks, one at full scale the clip ring; nothing is drawn outside the band, and the picture
// drawn part by part equals the picture drawn whole.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "core/FrameBlock.h"
#include "display/Colours.h"
#include "display/GoniometerPanel.h"
#include "display/MeterGeometry.h"
#include "display/SurfaceLayout.h"
#include "display/qt/CanvasRaster.h"
#include "display/qt/QtMeterCanvas.h"
#include "tests/support/FrameEncoder.h"

namespace ppm {
namespace {

constexpr SampleRate Rate{48000};
constexpr QRgb Untouched = 0xFF5A5A5Au;  // the surface before anything is drawn
constexpr double CalibrationDb = -12.0;

// A sine of 997 Hz (its phase runs through every sample position over a few buffers) on A and B
// at the gains given, 1 full scale, a negative gain in antiphase.
class Sine {
 public:
  Sine(double gainA, double gainB) : GainA(gainA), GainB(gainB) {}
  FrameBlock Next() {
    std::array<std::byte, BufferBytes> bytes{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(FramesPerBuffer); ++i, ++Frame) {
      const double wave = std::sin(2.0 * std::numbers::pi * 997.0 * Frame / Rate.FramesPerSecond);
      test::PutFrame(bytes, i, Sample(GainA * wave), Sample(GainB * wave));
    }
    FrameBlock block(2, Rate);
    block.Decode16Bit(bytes);
    return block;
  }

 private:
  static std::int16_t Sample(double value) {
    return static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
  }
  double GainA;
  double GainB;
  double Frame = 0;
};

double Gain(double dbfs) { return std::pow(10.0, dbfs / 20.0); }

// The window's surface with the goniometer's band below the label strip, at a meter size and a
// device pixel ratio, the panel laid out in it and drawn whole.
struct GoniometerSurface {
  GoniometerSurface(std::int32_t size, std::int32_t ratio) {
    ScaleGeometry(Window, size);
    Panel.SetShown(true);
    SurfaceFacts facts;
    facts.Window = Window;
    facts.Ratio = ratio;
    facts.BandHeights = {Panel.BandHeight(size)};
    Plan = PlanSurface(facts);
    Image = QImage(Plan.SurfaceWidth, Plan.SurfaceHeight, QImage::Format_RGB32);
    Image.fill(Untouched);
    Panel.LayOut(Plan, &Plan.Bands.at(0));
    Panel.Draw(Canvas);
    Canvas.Release();
  }

  // Buffers of the sine through the panel, as the metering cycle feeds and draws it.
  void Feed(Sine& sine, int buffers) {
    for (int i = 0; i < buffers; ++i) Step(sine.Next());
  }
  // One buffer; whole: drawn whole, as after a repaint of the face.
  void Step(const FrameBlock& block, bool whole = false) {
    Panel.Take(block, CalibrationDb);
    if (whole) Panel.Forget();
    Panel.Draw(Canvas);
    Canvas.EndBufferDrawing();
    Canvas.Release();
  }

  QRect Band() const {
    const SurfaceRect& a = Plan.Bands.at(0).Area;
    return QRect(QPoint(a.Left, a.Top), QPoint(a.Right - 1, a.Bottom - 1));
  }
  QRect Square() const {
    const SurfaceRect& a = Panel.Square();
    return QRect(QPoint(a.Left, a.Top), QPoint(a.Right - 1, a.Bottom - 1));
  }

  MeterGeometry Window;
  SurfacePlan Plan;
  GoniometerPanel Panel;
  QImage Image;
  QtMeterCanvas Canvas{Image};
};

// A dot's pixel: its green well above its red and blue, which no grey of the axes and rings has.
bool Lit(QRgb pixel) { return qGreen(pixel) > std::max(qRed(pixel), qBlue(pixel)) + 24; }

// Where the lit pixels lie about the square's centre pixel, upwards positive: the direction of
// their principal axis (degrees from the right, counter-clockwise, 0 to 180), how far they
// spread across it against along it, and the farthest one's distance.
struct Spread {
  int Count = 0;
  double AngleDegrees = 0.0;
  double AcrossToAlong = 0.0;
  double Farthest = 0.0;
};

Spread LitSpread(const QImage& image, const QRect& square) {
  const int centreX = square.left() + square.width() / 2;
  const int centreY = square.top() + square.height() / 2;
  double xx = 0.0;
  double yy = 0.0;
  double xy = 0.0;
  Spread spread;
  for (int y = square.top(); y <= square.bottom(); ++y) {
    for (int x = square.left(); x <= square.right(); ++x) {
      if (!Lit(image.pixel(x, y))) continue;
      const double right = x - centreX;
      const double up = centreY - y;
      xx += right * right;
      yy += up * up;
      xy += right * up;
      ++spread.Count;
      spread.Farthest = std::max(spread.Farthest, std::hypot(right, up));
    }
  }
  double angle = 0.5 * std::atan2(2.0 * xy, xx - yy) * 180.0 / std::numbers::pi;
  if (angle < 0.0) angle += 180.0;
  spread.AngleDegrees = angle;
  const double mean = 0.5 * (xx + yy);
  const double offset = std::sqrt(0.25 * (xx - yy) * (xx - yy) + xy * xy);
  spread.AcrossToAlong = std::sqrt(std::max(0.0, mean - offset) / (mean + offset));
  return spread;
}

// The mean distance from the square's centre pixel of the pixels in one colour: a ring's radius
// as drawn.
double RingRadius(const QImage& image, const QRect& square, Colour colour) {
  const int centreX = square.left() + square.width() / 2;
  const int centreY = square.top() + square.height() / 2;
  double sum = 0.0;
  int count = 0;
  for (int y = square.top(); y <= square.bottom(); ++y) {
    for (int x = square.left(); x <= square.right(); ++x) {
      if (image.pixel(x, y) != PixelOf(colour)) continue;
      sum += std::hypot(x - centreX, y - centreY);
      ++count;
    }
  }
  return count > 0 ? sum / count : 0.0;
}

struct SignalCase {
  const char* Name;
  double GainA;
  double GainB;
  double AngleDegrees;  // the line's direction, counter-clockwise from the right
  bool AtFullScale;     // the louder channel's peak at full scale, else at the calibration level
};

// The louder channel peaks at the calibration level (-12 dBFS), or just at full scale.
const SignalCase Signals[] = {
    {"mono", Gain(CalibrationDb), Gain(CalibrationDb), 90.0, false},
    {"antiphase", Gain(CalibrationDb), -Gain(CalibrationDb), 0.0, false},
    {"A alone at full scale", 32767.0 / 32768.0, 0.0, 135.0, true},
    {"B alone", 0.0, Gain(CalibrationDb), 45.0, false},
};

struct SizeCase {
  std::int32_t Size;   // logical meter width
  std::int32_t Ratio;  // device pixels per logical pixel
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.Size << " at ratio " << c.Ratio; }

class GoniometerPixels : public testing::TestWithParam<SizeCase> {};

// The rings as drawn: the clip ring a line's width inside the square's edge, the calibration's
// 24 dB from the centre of the 36 between the centre and full scale, two thirds of the way out.
// Each signal's dots lie on one line through the centre in its direction, within a degree, no
// wider across than 5 % of their length along it, and reach the ring of their peak's level
// within a line's width; outside the square, the band is the face's black, and outside the band
// the surface is as it was.
TEST_P(GoniometerPixels, EachSignalDrawsItsLineOutToItsLevelsRingInsideTheBand) {
  const SizeCase& c = GetParam();
  for (const SignalCase& signal : Signals) {
    SCOPED_TRACE(signal.Name);
    GoniometerSurface surface(c.Size, c.Ratio);
    const QRect square = surface.Square();
    ASSERT_EQ(square.width(), square.height());
    EXPECT_EQ(square.width() % 2, 1) << "no centre pixel";
    EXPECT_NEAR(square.width(), 0.4 * c.Size * c.Ratio, 2.0 * c.Ratio);
    EXPECT_TRUE(surface.Band().contains(square));

    // The rings as the first buffer's calibration puts them, before any dot covers them.
    Sine sine(signal.GainA, signal.GainB);
    Sine silence(0.0, 0.0);
    surface.Feed(silence, 1);
    const double clipRing = RingRadius(surface.Image, square, GoniometerClipColour);
    const double calibrationRing = RingRadius(surface.Image, square, GoniometerReferenceColour);
    EXPECT_NEAR(clipRing, square.width() / 2 - c.Ratio, 0.5);
    EXPECT_NEAR(calibrationRing / clipRing, 24.0 / 36.0, 1.0 / clipRing);

    surface.Feed(sine, 8);
    const Spread spread = LitSpread(surface.Image, square);
    ASSERT_GT(spread.Count, square.width() / 3) << "too few dots to see a line";
    // Directions 0 and 180 are one.
    const double off = std::remainder(spread.AngleDegrees - signal.AngleDegrees, 180.0);
    EXPECT_NEAR(off, 0.0, 1.0) << spread.AngleDegrees << " degrees";
    EXPECT_LT(spread.AcrossToAlong, 0.05);
    EXPECT_NEAR(spread.Farthest, signal.AtFullScale ? clipRing : calibrationRing, 1.0 * c.Ratio);

    for (int y = 0; y < surface.Image.height(); ++y) {
      for (int x = 0; x < surface.Image.width(); ++x) {
        const QPoint at(x, y);
        const QRgb pixel = surface.Image.pixel(at);
        if (!surface.Band().contains(at)) {
          ASSERT_EQ(pixel, Untouched) << "drawn outside the band at " << x << "," << y;
        } else if (!square.contains(at)) {
          ASSERT_EQ(pixel, PixelOf(FaceColour)) << "beside the square at " << x << "," << y;
        }
      }
    }
  }
}

// Every redraw draws only the part that changed: the picture so drawn is, buffer by buffer, the
// picture of a panel fed alike that draws the whole square at each redraw (every 40 ms of sound,
// 1920 frames), through a level change, antiphase and silence.
TEST_P(GoniometerPixels, DrawnPartByPartThePictureIsThePictureDrawnWhole) {
  const SizeCase& c = GetParam();
  GoniometerSurface partByPart(c.Size, c.Ratio);
  GoniometerSurface whole(c.Size, c.Ratio);
  Sine loud(0.5, 0.25);
  Sine quiet(-0.05, 0.1);
  Sine silence(0.0, 0.0);
  int frames = 0;
  int redraws = 0;
  for (Sine* sine : {&loud, &quiet, &silence}) {
    for (int i = 0; i < 12; ++i) {
      const FrameBlock block = sine->Next();
      frames += FramesPerBuffer;
      const bool redraw = frames / 1920 != (frames - FramesPerBuffer) / 1920;
      redraws += redraw ? 1 : 0;
      partByPart.Step(block);
      whole.Step(block, redraw);
      ASSERT_EQ(partByPart.Image, whole.Image) << "after " << frames << " frames";
    }
  }
  EXPECT_EQ(redraws, 11);  // 36 buffers, 21 600 frames
}

INSTANTIATE_TEST_SUITE_P(Sizes, GoniometerPixels,
                         testing::Values(SizeCase{300, 1}, SizeCase{600, 1}, SizeCase{800, 1},
                                         SizeCase{300, 2}, SizeCase{600, 2}, SizeCase{800, 2}));

// A picture for a person to look at: a stereo programme near the calibration level, noise on A and
// B correlated by a half and low-passed, in the design size's band.
TEST(GoniometerPictureTest, SavesAStereoPicture) {
  GoniometerSurface surface(DesignWidth, 1);
  std::mt19937 random(462);
  std::normal_distribution<double> noise(0.0, 1.0);
  const double level = 32768.0 * Gain(CalibrationDb);
  double a = 0.0;
  double b = 0.0;
  std::array<std::byte, BufferBytes> bytes{};
  for (int buffer = 0; buffer < 12; ++buffer) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(FramesPerBuffer); ++i) {
      const double common = noise(random);
      a += 0.2 * (common - a);
      b += 0.2 * (0.5 * common + 0.87 * noise(random) - b);
      test::PutFrame(bytes, i, static_cast<std::int16_t>(std::lround(1.2 * level * a)),
                     static_cast<std::int16_t>(std::lround(1.2 * level * b)));
    }
    FrameBlock block(2, Rate);
    block.Decode16Bit(bytes);
    surface.Step(block);
  }
  const QString path = QStringLiteral(PPM_TEST_ARTEFACT_DIR "/goniometer-462.png");
  ASSERT_TRUE(surface.Image.copy(surface.Band()).save(path));
  EXPECT_GT(LitSpread(surface.Image, surface.Square()).Count, 0);
}

}  // namespace
}  // namespace ppm
