#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/FacePainter.h"
#include "display/NeedlePainter.h"
#include "tests/support/ColourFigures.h"
#include "tests/support/RecordingCanvas.h"

namespace ppm {
namespace {

using test::Black;
using test::White;
using test::BevelTopGrey;
using test::BevelSideGrey;
using test::BevelBottomGrey;

using test::Op;
using test::Recorded;
using test::RecordingCanvas;

class FacePainterTest : public testing::Test {
 protected:
  void Scale(std::int32_t meterSize) {
    geometry = MeterGeometry{};
    ScaleGeometry(geometry, meterSize);
  }
  void Paint() {
    PaintFace(canvas, geometry, tips, table, geometry.MeterWidth, geometry.HeightFull);
  }
  std::vector<Recorded> DrawingsOf(Op kind) const {
    std::vector<Recorded> found;
    for (const Recorded& entry : canvas.Drawings()) {
      if (entry.Kind == kind) found.push_back(entry);
    }
    return found;
  }

  MeterGeometry geometry;
  RecordingCanvas canvas;
  NeedleTips tips;
  ScaleTable table;
};

TEST_F(FacePainterTest, PaintsFillTicksNumeralsAndBevelInThatOrder) {
  Paint();
  const std::vector<Recorded> drawings = canvas.Drawings();
  ASSERT_EQ(drawings.size(), 1u + 18u + 14u + 4u);
  EXPECT_EQ(drawings[0].Kind, Op::FillRect);
  EXPECT_EQ(drawings[0].Args, (std::vector<std::int32_t>{0, 0, 462, 210}));
  EXPECT_EQ(drawings[0].Before.BrushColour, Black);
  for (std::size_t i = 1; i < 19; ++i) EXPECT_EQ(drawings[i].Kind, Op::LineTo) << i;
  for (std::size_t i = 19; i < 33; ++i) EXPECT_EQ(drawings[i].Kind, Op::TextOut) << i;
  for (std::size_t i = 33; i < 37; ++i) EXPECT_EQ(drawings[i].Kind, Op::Polygon) << i;
}

TEST_F(FacePainterTest, LeavesBlackPenOfTickWidthBlackBrushAndTheNumeralFont) {
  Paint();
  test::CanvasState expected;
  expected.PenColour = Black;
  expected.PenWidthPx = 2;
  expected.BrushColour = Black;
  expected.FontName = "arial";
  expected.FontSizePt = 16;
  expected.FontColour = White;
  expected.Current = canvas.State.Current;
  EXPECT_EQ(canvas.State, expected);
  EXPECT_EQ(tips.PrevTipA, (Point{120, 174}));
  EXPECT_EQ(tips.PrevTipB, (Point{120, 174}));
  EXPECT_EQ(table.Entries[653], 130);
  EXPECT_EQ(table.Entries[3277], 255);
}

TEST_F(FacePainterTest, TicksOfBothDialsAt420AreWhiteLinesOfTickWidth) {
  Scale(420);
  DrawTicks(canvas, geometry);
  const std::vector<Recorded> lines = DrawingsOf(Op::LineTo);
  ASSERT_EQ(lines.size(), 18u);
  // Left dial first, then the same tick 200 pixels to the right.
  EXPECT_EQ(lines[0].Args, (std::vector<std::int32_t>{43, 92, 33, 82}));
  EXPECT_EQ(lines[1].Args, (std::vector<std::int32_t>{243, 92, 233, 82}));
  EXPECT_EQ(lines[8].Args, (std::vector<std::int32_t>{110, 64, 110, 51}));
  EXPECT_EQ(lines[17].Args, (std::vector<std::int32_t>{375, 91, 384, 82}));
  for (const Recorded& line : lines) {
    EXPECT_EQ(line.Before.PenColour, White);
    EXPECT_EQ(line.Before.PenWidthPx, 1);
    EXPECT_EQ(line.Before.BrushColour, Black);
  }
}

TEST_F(FacePainterTest, NumeralsOnTheBrushThatTheLastDrawingLeft) {
  Scale(420);
  canvas.SetBrushColor(0x123456);
  DrawNumbers(canvas, geometry, geometry.PivotAX + geometry.PivotBOffset, geometry.PivotY);
  const std::vector<Recorded> texts = DrawingsOf(Op::TextOut);
  ASSERT_EQ(texts.size(), 7u);
  const std::array<Point, 7> corners{Point{32, 48},  Point{52, 37},  Point{75, 28}, Point{107, 24},
                                     Point{139, 27}, Point{163, 35}, Point{184, 47}};
  for (std::size_t n = 0; n < 7; ++n) {
    EXPECT_EQ(texts[n].Text, std::to_string(n + 1));
    EXPECT_EQ(texts[n].Args, (std::vector<std::int32_t>{corners[n].X + 200, corners[n].Y}));
    EXPECT_EQ(texts[n].Before.BrushColour, 0x123456u);
    EXPECT_EQ(texts[n].Before.FontName, "arial");
    EXPECT_EQ(texts[n].Before.FontSizePt, 14);
    EXPECT_EQ(texts[n].Before.FontColour, White);
  }
}

TEST_F(FacePainterTest, BevelStripsInTheirShadesOutlinedWithTheCarriedWidth) {
  canvas.SetPenWidth(3);  // as a needle drawing leaves it at the design width
  DrawBevel(canvas, geometry);
  const std::vector<Recorded> strips = DrawingsOf(Op::Polygon);
  ASSERT_EQ(strips.size(), 4u);
  EXPECT_EQ(strips[0].Args, (std::vector<std::int32_t>{0, 0, 18, 18, 442, 18, 460, 0}));
  EXPECT_EQ(strips[1].Args, (std::vector<std::int32_t>{0, 0, 18, 18, 18, 142, 0, 160}));
  EXPECT_EQ(strips[2].Args, (std::vector<std::int32_t>{460, 0, 442, 18, 442, 142, 460, 160}));
  EXPECT_EQ(strips[3].Args, (std::vector<std::int32_t>{0, 160, 18, 142, 442, 142, 460, 160}));
  const std::array<Colour, 4> shades{BevelTopGrey, BevelSideGrey, BevelSideGrey,
                                     BevelBottomGrey};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(strips[i].Before.BrushColour, shades[i]);
    EXPECT_EQ(strips[i].Before.PenColour, Black);
    EXPECT_EQ(strips[i].Before.PenWidthPx, 3);
  }
  EXPECT_EQ(canvas.State.BrushColour, Black);
}

TEST_F(FacePainterTest, RepaintOutlinesTheBevelWithTheTickWidth) {
  Paint();
  const std::vector<Recorded> strips = DrawingsOf(Op::Polygon);
  ASSERT_EQ(strips.size(), 4u);
  for (const Recorded& strip : strips) EXPECT_EQ(strip.Before.PenWidthPx, 2);
}

// A needle at the level index of a scale mark lies exactly on that mark's tick: the ticks and the
// scale law turn at the same nine positions.
TEST_F(FacePainterTest, EachTickSitsWhereTheScaleLawPutsTheNeedleAtItsMark) {
  Paint();
  const std::vector<Recorded> lines = DrawingsOf(Op::LineTo);
  ASSERT_EQ(lines.size(), 18u);
  const std::array<std::int32_t, 9> markIndices{0, 154, 256, 410, 653, 1037, 1626, 2598, 3277};
  for (std::size_t m = 0; m < markIndices.size(); ++m) {
    const std::int32_t position = table.Entries[static_cast<std::size_t>(markIndices[m])];
    const long double angle = DialAngle(ScaleDegrees(position));
    const Point tip = DialPoint(geometry.PivotAX, geometry.PivotY, angle,
                                geometry.TickInner + geometry.TickLength);
    // The left dial's tick of mark m ends at its outer point.
    EXPECT_EQ(lines[2 * m].Args[2], tip.X) << "mark " << m;
    EXPECT_EQ(lines[2 * m].Args[3], tip.Y) << "mark " << m;
  }
}

TEST_F(FacePainterTest, BevelAfterANeedleDrawingTakesTheNeedleWidth) {
  Paint();
  DrawNeedles(canvas, geometry, tips, ScaleDegrees(100), ScaleDegrees(100));
  canvas.Log.clear();
  DrawNumbers(canvas, geometry, geometry.PivotAX, geometry.PivotY);
  DrawBevel(canvas, geometry);
  const std::vector<Recorded> texts = DrawingsOf(Op::TextOut);
  ASSERT_EQ(texts.size(), 7u);
  for (const Recorded& text : texts) EXPECT_EQ(text.Before.BrushColour, Black);
  const std::vector<Recorded> strips = DrawingsOf(Op::Polygon);
  ASSERT_EQ(strips.size(), 4u);
  for (const Recorded& strip : strips) EXPECT_EQ(strip.Before.PenWidthPx, 3);
}

}  // namespace
}  // namespace ppm
