// The goniometer's panel: the band it asks for by the meter's width, and only while shown; its
// square centred in the band; the picture drawn every 40 ms of recorded sound, inside the square,
// only the part that changed, and nothing once the last dots have faded in silence; drawn whole,
// the band's margins too, after a repaint, after the dialog and when the calibration moves its
// ring. At the design width below the label strip (rows 206 on) its band is rows 206 to 399 and
// its square (136, 210) to (321, 395).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "core/FrameBlock.h"
#include "display/GoniometerPanel.h"
#include "display/SurfaceLayout.h"
#include "tests/support/FrameEncoder.h"
#include "tests/support/RecordingCanvas.h"

namespace ppm {
namespace {

using test::Op;
using test::Recorded;

constexpr SampleRate Rate{48000};

// A buffer of a 997 Hz sine at half of full scale on A and a quarter on B, from a running frame.
FrameBlock Sine(int& frame) {
  std::array<std::byte, BufferBytes> bytes{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(FramesPerBuffer); ++i, ++frame) {
    const double wave = std::sin(2.0 * std::numbers::pi * 997.0 * frame / Rate.FramesPerSecond);
    test::PutFrame(bytes, i, static_cast<std::int16_t>(std::lround(16384 * wave)),
                   static_cast<std::int16_t>(std::lround(8192 * wave)));
  }
  FrameBlock block(2, Rate);
  block.Decode16Bit(bytes);
  return block;
}

FrameBlock Silence() {
  FrameBlock block(2, Rate);
  block.Decode16Bit(test::ConstantBlock(0, 0));
  return block;
}

TEST(GoniometerBandTest, ABandFromTheOfferedWidthUpOnlyWhileShown) {
  GoniometerPanel panel;
  EXPECT_EQ(panel.BandHeight(DesignWidth), 0) << "not shown";
  panel.SetShown(true);
  struct Case {
    std::int32_t MeterWidth;
    std::int32_t Band;  // the square (an odd number near 40 % of the width) and 4 rows either side
  };
  for (const Case& c : {Case{50, 0}, Case{149, 0}, Case{150, 69}, Case{300, 129},
                        Case{DesignWidth, 193}, Case{600, 249}, Case{800, 329}}) {
    EXPECT_EQ(panel.BandHeight(c.MeterWidth), c.Band) << c.MeterWidth;
  }
  panel.SetShown(false);
  EXPECT_EQ(panel.BandHeight(800), 0);
}

class GoniometerPanelTest : public ::testing::Test {
 protected:
  GoniometerPanelTest() {
    ScaleGeometry(Window, DesignWidth);
    Panel.SetShown(true);
    SurfaceFacts facts;
    facts.Window = Window;
    facts.BandHeights = {Panel.BandHeight(DesignWidth)};
    Plan = PlanSurface(facts);
    Panel.LayOut(Plan, &Plan.Bands.at(0));
  }

  // One buffer through the panel as the metering cycle runs it; what it drew.
  std::vector<Recorded> Cycle(const FrameBlock& block, double calibrationDb = -12.0) {
    Canvas.Log.clear();
    Panel.Take(block, calibrationDb);
    Panel.Draw(Canvas);
    return Canvas.Drawings();
  }

  static bool WholeDrawing(const std::vector<Recorded>& drawn) {
    return drawn.size() == 2 && drawn[0].Kind == Op::FillRect &&
           drawn[0].Args == std::vector<std::int32_t>{0, 206, 458, 399} &&
           drawn[1].Kind == Op::DrawPixels &&
           drawn[1].Args == std::vector<std::int32_t>{136, 210, 185, 185};
  }

  MeterGeometry Window;
  SurfacePlan Plan;
  GoniometerPanel Panel;
  test::RecordingCanvas Canvas;
  int Frame = 0;
};

TEST_F(GoniometerPanelTest, TheSquareStandsCentredInItsBand) {
  EXPECT_EQ(Panel.Square(), (SurfaceRect{136, 210, 321, 395}));
  EXPECT_EQ(Panel.Takes(), (SurfaceRect{0, 206, 458, 399}));
  Panel.LayOut(Plan, nullptr);
  EXPECT_TRUE(Panel.Square().Empty());
  EXPECT_TRUE(Cycle(Sine(Frame)).empty()) << "drawn without a band";
  Panel.SetShown(false);
  Panel.LayOut(Plan, &Plan.Bands.at(0));
  EXPECT_TRUE(Panel.Takes().Empty()) << "hidden, it takes no rows";
  EXPECT_TRUE(Cycle(Sine(Frame)).empty()) << "drawn while hidden";
}

// A second of the sine draws 25 pictures, one each 1920 frames, each a part of the square; before
// them the first buffer, whose calibration places the rings, draws the whole band. In silence the last dots fade
// and are drawn dark within 0.3 s; after that nothing at all is drawn.
TEST_F(GoniometerPanelTest, DrawsEvery40MillisecondsInsideItsSquareAndNothingOnceFaded) {
  EXPECT_TRUE(WholeDrawing(Cycle(Sine(Frame)))) << "laid out and the rings placed: drawn whole";
  int pictures = 0;
  for (int buffer = 1; buffer < 80; ++buffer) {
    const std::vector<Recorded> drawn = Cycle(Sine(Frame));
    const bool due = (buffer + 1) * FramesPerBuffer / 1920 != buffer * FramesPerBuffer / 1920;
    ASSERT_EQ(drawn.size(), due ? 1U : 0U) << "buffer " << buffer;
    if (!due) continue;
    ++pictures;
    ASSERT_EQ(drawn[0].Kind, Op::DrawPixels);
    const std::vector<std::int32_t>& a = drawn[0].Args;
    const SurfaceRect picture{a[0], a[1], a[0] + a[2], a[1] + a[3]};
    EXPECT_FALSE(picture.Empty());
    EXPECT_TRUE(picture.Left >= 136 && picture.Top >= 210 && picture.Right <= 321 &&
                picture.Bottom <= 395)
        << "outside the square at buffer " << buffer;
  }
  EXPECT_EQ(pictures, 25);

  int lastDrawn = -1;
  for (int buffer = 0; buffer < 80; ++buffer) {
    if (!Cycle(Silence()).empty()) lastDrawn = buffer;
  }
  EXPECT_GE(lastDrawn, 0) << "the dots never faded";
  EXPECT_LT((lastDrawn + 1) * FramesPerBuffer,
            static_cast<int>(GoniometerPanel::SecondsToFade * Rate.FramesPerSecond));
  EXPECT_TRUE(Panel.Picture().Changed().Empty());
}

// A repaint of the face or the dialog's closing draws the band and the whole square at the next
// drawing, even between redraws and in silence; so does a calibration that moves the ring, and
// then only then.
TEST_F(GoniometerPanelTest, DrawnWholeAfterARepaintTheDialogAndANewCalibration) {
  Cycle(Silence());
  Canvas.Log.clear();
  Panel.Draw(Canvas);
  EXPECT_TRUE(Canvas.Log.empty()) << "nothing owed";
  Panel.Forget();
  Panel.Draw(Canvas);
  EXPECT_TRUE(WholeDrawing(Canvas.Drawings())) << "after a repaint";
  Canvas.Log.clear();
  Panel.Renew();
  Panel.Draw(Canvas);
  EXPECT_TRUE(WholeDrawing(Canvas.Drawings())) << "after the dialog";
  EXPECT_TRUE(Cycle(Silence()).empty());
  EXPECT_TRUE(WholeDrawing(Cycle(Silence(), -18.0))) << "the ring moved";
  EXPECT_TRUE(Cycle(Silence(), -18.0).empty());
  EXPECT_TRUE(WholeDrawing(Cycle(Silence(), std::nan("")))) << "no number counts as 0 dBFS";
  EXPECT_TRUE(Cycle(Silence(), 0.0).empty());
}

// Shown anew, the picture starts dark: what it held before is neither drawn nor owed.
TEST_F(GoniometerPanelTest, ShownAnewThePictureStartsDark) {
  for (int buffer = 0; buffer < 8; ++buffer) Cycle(Sine(Frame));
  EXPECT_FALSE(Panel.Picture().Changed().Empty());
  Panel.SetShown(false);
  Panel.SetShown(true);
  EXPECT_TRUE(WholeDrawing(Cycle(Silence())));
  EXPECT_TRUE(Panel.Picture().Changed().Empty());
}

}  // namespace
}  // namespace ppm
