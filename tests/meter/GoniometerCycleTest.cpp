// The goniometer in the running meter's cycle: off (the first start's choice), it asks for no band
// and draws nothing; shown, it draws its picture inside its square, after the needles and before
// the buffer's drawing ends; it shows the channels as recorded, whatever the dials show; and the
// buffers of the drain are not shown. At the design width its band is rows 206 to 399 below the
// label strip and its square (136, 210) to (321, 395).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include "meter/RunningMeter.h"
#include "tests/meter/MeterRig.h"

namespace ppm {
namespace {

using test::MeterRig;
using test::Op;
using test::Recorded;

// A buffer of a 997 Hz sine on A at -12 dBFS and on B at gainB times A, from a running frame.
std::array<std::byte, BufferBytes> Sine(int& frame, double gainB) {
  std::array<std::byte, BufferBytes> bytes{};
  for (std::size_t i = 0; i < static_cast<std::size_t>(FramesPerBuffer); ++i, ++frame) {
    const double a = 8231.0 * std::sin(2.0 * std::numbers::pi * 997.0 * frame / 48000.0);
    test::PutFrame(bytes, i, static_cast<std::int16_t>(std::lround(a)),
                   static_cast<std::int16_t>(std::lround(gainB * a)));
  }
  return bytes;
}

class GoniometerCycleTest : public ::testing::Test {
 protected:
  GoniometerCycleTest() { Rig.Meter.SetLabelStripFoot(206); }

  // The surface laid out as the window lays it out for the panels shown now, and painted.
  void LayOut() {
    SurfaceFacts facts;
    facts.Window = Rig.Meter.Geometry();
    facts.BandHeights = Rig.Meter.SurfaceBands(DesignWidth);
    const SurfacePlan plan = PlanSurface(facts);
    Rig.Meter.LayOutSurface(plan);
    Rig.Meter.PaintFace(DesignWidth, plan.WindowHeight);
    Rig.Canvas.Log.clear();
  }

  std::vector<Recorded> Pictures() const {
    std::vector<Recorded> pictures;
    for (const Recorded& op : Rig.Canvas.Drawings()) {
      if (op.Kind == Op::DrawPixels) pictures.push_back(op);
    }
    return pictures;
  }

  MeterRig Rig;
  int Frame = 0;
};

TEST_F(GoniometerCycleTest, OffItAsksForNoBandAndDrawsNothing) {
  EXPECT_FALSE(Rig.Meter.GoniometerShown());
  EXPECT_TRUE(Rig.Meter.SurfaceBands(DesignWidth).empty());
  LayOut();
  for (int i = 0; i < 16; ++i) Rig.Cycle(Sine(Frame, 0.5));
  EXPECT_TRUE(Pictures().empty());
  for (const Recorded& op : Rig.Canvas.Drawings()) {
    if (op.Kind == Op::FillRect || op.Kind == Op::TextOut) {
      EXPECT_LT(op.Args[1], 206) << "drawn below the label strip";
    }
  }
}

// Shown, it draws inside its square after the needles, before each buffer's drawing ends; turned
// off again, its band goes and nothing more is drawn.
TEST_F(GoniometerCycleTest, ShownItDrawsInsideItsSquareAfterTheNeedlesUntilTurnedOff) {
  Rig.Meter.SetGoniometer(true);
  EXPECT_EQ(Rig.Meter.SurfaceBands(DesignWidth), std::vector<std::int32_t>{193});
  LayOut();
  EXPECT_EQ(Rig.Meter.GoniometerSquare(), (SurfaceRect{136, 210, 321, 395}));
  for (int i = 0; i < 16; ++i) {
    Rig.Canvas.Log.clear();
    Rig.Cycle(Sine(Frame, 0.5));
    const std::vector<Recorded> drawings = Rig.Canvas.Drawings();
    std::size_t lastNeedle = 0;
    for (std::size_t k = 0; k < drawings.size(); ++k) {
      if (drawings[k].Kind == Op::LineTo) lastNeedle = k;
    }
    for (std::size_t k = 0; k < drawings.size(); ++k) {
      if (drawings[k].Kind != Op::DrawPixels) continue;
      const std::vector<std::int32_t>& a = drawings[k].Args;
      EXPECT_GT(k, lastNeedle) << "drawn before the needles";
      EXPECT_TRUE(a[0] >= 136 && a[1] >= 210 && a[0] + a[2] <= 321 && a[1] + a[3] <= 395)
          << "outside its square at buffer " << i;
    }
    EXPECT_EQ(Rig.Canvas.LogSizeAtBufferEnd, Rig.Canvas.Log.size()) << "drawn after the end";
  }
  Rig.Canvas.Log.clear();
  for (int i = 0; i < 16; ++i) Rig.Cycle(Sine(Frame, 0.5));
  EXPECT_EQ(Pictures().size(), 5U) << "16 buffers, 9600 frames: a picture every 1920";

  Rig.Meter.SetGoniometer(false);
  EXPECT_TRUE(Rig.Meter.SurfaceBands(DesignWidth).empty());
  LayOut();
  for (int i = 0; i < 16; ++i) Rig.Cycle(Sine(Frame, 0.5));
  EXPECT_TRUE(Pictures().empty());
}

// A sine on A alone at the calibration level lies on the A diagonal out to the calibration's ring,
// 24 / 36 of the clip ring's 91 pixels: 43 pixels either side of the centre across and up, 87
// wide and tall, however the dials show it. As M and S, both half of A, it would be an upright
// line one dot wide.
TEST_F(GoniometerCycleTest, ItShowsTheChannelsAsRecordedWhateverTheDialsShow) {
  Rig.Meter.SetDialMode(DialMode::MSMinus6);
  Rig.Meter.SetGoniometer(true);
  LayOut();
  for (int i = 0; i < 16; ++i) Rig.Cycle(Sine(Frame, 0.0));
  const std::vector<Recorded> pictures = Pictures();
  ASSERT_FALSE(pictures.empty());
  const std::vector<std::int32_t>& last = pictures.back().Args;
  EXPECT_NEAR(last[2], 87, 1) << "wide";
  EXPECT_NEAR(last[3], 87, 1) << "tall";
}

// After a close request the device hands its buffers back partly filled, the rest of each block as
// it was (here: near full scale): the goniometer takes none of them.
TEST_F(GoniometerCycleTest, TheBuffersOfTheDrainAreNotShown) {
  Rig.Meter.SetGoniometer(true);
  LayOut();
  // 18 buffers, 10 800 frames: the drain's second buffer would bring the next picture.
  for (int i = 0; i < 18; ++i) Rig.Cycle(test::ConstantBlock(0, 0));
  EXPECT_FALSE(Rig.Meter.CloseQuery());
  ASSERT_EQ(Rig.Events.Pending.size(), 3U);
  Rig.Canvas.Log.clear();
  for (int i = 0; i < 3; ++i) {
    std::fill_n(Rig.Events.Pending.front()->Block.get(), BufferBytes, std::byte{0x7F});
    Rig.RunPosted();
  }
  EXPECT_TRUE(Pictures().empty());
  EXPECT_EQ(Rig.CloseRequests, 1) << "the drain ran to its end";
}

}  // namespace
}  // namespace ppm
