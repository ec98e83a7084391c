#include <gtest/gtest.h>

#include <limits>

#include "display/FacePainter.h"
#include "display/NeedlePainter.h"
#include "tests/support/ColourFigures.h"
#include "tests/support/RecordingCanvas.h"

namespace ppm {
namespace {

using test::Black;
using test::White;
using test::LampRed;
using test::LampDarkRed;

using test::Op;
using test::Recorded;
using test::RecordingCanvas;
using Args = std::vector<std::int32_t>;

// At the design width, where the tick width (2) and the needle width (3) differ.
class NeedlePainterTest : public testing::Test {
 protected:
  void Paint() { PaintFace(canvas, geometry, tips, table, 462, 210); }
  void Needles(std::int32_t positionA, std::int32_t positionB) {
    DrawNeedles(canvas, geometry, tips, ScaleDegrees(positionA), ScaleDegrees(positionB));
  }
  std::vector<Recorded> TakeDrawings() {
    std::vector<Recorded> drawings = canvas.Drawings();
    canvas.Log.clear();
    return drawings;
  }

  MeterGeometry geometry;
  RecordingCanvas canvas;
  NeedleTips tips;
  ScaleTable table;
};

TEST_F(NeedlePainterTest, ErasesTicksAndDrawsBothNeedlesInsideTheClip) {
  Paint();
  Needles(255, 1);
  canvas.Log.clear();
  Needles(1, 255);
  const std::vector<Recorded> drawings = TakeDrawings();
  ASSERT_EQ(drawings.size(), 1u + 2u + 18u + 2u + 1u);
  EXPECT_EQ(drawings[0].Kind, Op::SetClipRect);
  EXPECT_EQ(drawings[0].Args, (Args{0, 0, 460, 142}));
  // The old needles go in black with the pen they were drawn with: right dial first.
  EXPECT_EQ(drawings[1].Args, (Args{340, 174, 258, 91}));
  EXPECT_EQ(drawings[2].Args, (Args{120, 174, 202, 92}));
  for (std::size_t i : {1, 2}) {
    EXPECT_EQ(drawings[i].Before.PenColour, Black);
    EXPECT_EQ(drawings[i].Before.PenWidthPx, 3);
  }
  for (std::size_t i = 3; i < 21; ++i) {
    EXPECT_EQ(drawings[i].Before.PenColour, White) << i;
    EXPECT_EQ(drawings[i].Before.PenWidthPx, 2) << i;
  }
  EXPECT_EQ(drawings[21].Args, (Args{340, 174, 422, 92}));
  EXPECT_EQ(drawings[22].Args, (Args{120, 174, 38, 91}));
  for (std::size_t i : {21, 22}) {
    EXPECT_EQ(drawings[i].Before.PenColour, White);
    EXPECT_EQ(drawings[i].Before.PenWidthPx, 3);
  }
  for (std::size_t i = 1; i < 23; ++i) {
    EXPECT_EQ(drawings[i].Before.Clip, (std::array<std::int32_t, 4>{0, 0, 460, 142})) << i;
  }
  EXPECT_EQ(drawings[23].Kind, Op::ClearClip);
  EXPECT_EQ(tips.PrevTipA, (Point{38, 91}));
  EXPECT_EQ(tips.PrevTipB, (Point{422, 92}));
  EXPECT_EQ(canvas.State.PenColour, White);
  EXPECT_EQ(canvas.State.PenWidthPx, 3);
  EXPECT_EQ(canvas.State.BrushColour, Black);
  EXPECT_FALSE(canvas.State.Clip.has_value());
}

TEST_F(NeedlePainterTest, FirstDrawingAfterARepaintErasesAlongThePivotRow) {
  Paint();
  canvas.Log.clear();
  Needles(128, 128);
  const std::vector<Recorded> drawings = TakeDrawings();
  EXPECT_EQ(drawings[1].Args, (Args{340, 174, 120, 174}));
  EXPECT_EQ(drawings[2].Args, (Args{120, 174, 120, 174}));
  EXPECT_EQ(drawings[1].Before.PenWidthPx, 2);  // the ticks' width that the repaint left
  EXPECT_GE(174, geometry.ClipBottom);          // the row lies below the clip rectangle
}

TEST_F(NeedlePainterTest, DrawingBeforeTheFirstRepaintErasesTowardsTheOriginWithOnePixel) {
  Needles(128, 128);
  const std::vector<Recorded> drawings = TakeDrawings();
  EXPECT_EQ(drawings[1].Args, (Args{340, 174, 0, 0}));
  EXPECT_EQ(drawings[2].Args, (Args{120, 174, 0, 0}));
  EXPECT_EQ(drawings[1].Before.PenWidthPx, 1);
}

TEST_F(NeedlePainterTest, RepaintForgetsTheNeedles) {
  Paint();
  Needles(200, 50);
  Paint();
  EXPECT_EQ(tips.PrevTipA, (Point{120, 174}));
  EXPECT_EQ(tips.PrevTipB, (Point{120, 174}));
}

TEST(HugeMeterSizeTest, DrawsEverythingWithoutOverflowAtTheLimitsOfTheSize) {
  for (const std::int32_t meterSize : {std::numeric_limits<std::int32_t>::max(),
                                       std::numeric_limits<std::int32_t>::min()}) {
    MeterGeometry geometry;
    ScaleGeometry(geometry, meterSize);
    RecordingCanvas canvas;
    NeedleTips tips;
    ScaleTable table;
    PaintFace(canvas, geometry, tips, table, geometry.MeterWidth, geometry.HeightFull);
    DrawLamp(canvas, geometry, geometry.LampAX, true);
    DrawLamp(canvas, geometry, geometry.LampBX, false);
    DrawNeedles(canvas, geometry, tips, ScaleDegrees(255), ScaleDegrees(1));
    canvas.Log.clear();
    DrawNeedles(canvas, geometry, tips, ScaleDegrees(1), ScaleDegrees(255));
    const std::vector<Recorded> drawings = canvas.Drawings();
    ASSERT_EQ(drawings.size(), 24u);
    if (meterSize > 0) {
      // The right pivot: 557787960 + 1022611260, each scaled on its own.
      EXPECT_EQ(drawings[1].Args[0], 1580399220);
      EXPECT_EQ(drawings[1].Args[1], 808792542);
    }
  }
}

struct LampCase {
  bool NeedlesFirst;
  bool Lit;
  std::int32_t OutlineWidth;
  Colour Fill;
};

class LampTest : public NeedlePainterTest, public testing::WithParamInterface<LampCase> {};

TEST_P(LampTest, DiscInItsBoxOutlinedWithTheCarriedWidth) {
  Paint();
  if (GetParam().NeedlesFirst) Needles(10, 10);
  canvas.Log.clear();
  DrawLamp(canvas, geometry, geometry.LampBX, GetParam().Lit);
  const std::vector<Recorded> drawings = TakeDrawings();
  ASSERT_EQ(drawings.size(), 1u);
  EXPECT_EQ(drawings[0].Kind, Op::Ellipse);
  EXPECT_EQ(drawings[0].Args, (Args{420, 30, 436, 46}));
  EXPECT_EQ(drawings[0].Before.PenWidthPx, GetParam().OutlineWidth);
  EXPECT_EQ(drawings[0].Before.PenColour, Black);
  EXPECT_EQ(drawings[0].Before.BrushColour, GetParam().Fill);
  EXPECT_FALSE(drawings[0].Before.Clip.has_value());
  EXPECT_EQ(canvas.State.BrushColour, GetParam().Fill);
}

INSTANTIATE_TEST_SUITE_P(Cases, LampTest,
                         testing::Values(LampCase{false, true, 2, LampRed},
                                         LampCase{false, false, 2, LampDarkRed},
                                         LampCase{true, true, 3, LampRed},
                                         LampCase{true, false, 3, LampDarkRed}));

TEST_F(NeedlePainterTest, NextNeedleDrawingSetsTheBrushBlackAfterALamp) {
  Paint();
  DrawLamp(canvas, geometry, geometry.LampAX, true);
  Needles(10, 10);
  EXPECT_EQ(canvas.State.BrushColour, Black);
}

}  // namespace
}  // namespace ppm
