#include "display/FacePainter.h"

#include <array>
#include <string>

namespace ppm {

void DrawTick(MeterCanvas& canvas, const MeterGeometry& geometry, long double d) {
  canvas.SetPenColor(TickColour);
  canvas.SetPenWidth(geometry.TickWidth);
  const long double a = DialAngle(d);
  const std::int32_t outer = geometry.TickInner + geometry.TickLength;
  const Point inner = DialPoint(geometry.PivotAX, geometry.PivotY, a, geometry.TickInner);
  const Point tip = DialPoint(geometry.PivotAX, geometry.PivotY, a, outer);
  canvas.MoveTo(inner.X, inner.Y);
  canvas.LineTo(tip.X, tip.Y);
  canvas.MoveTo(inner.X + geometry.PivotBOffset, inner.Y);
  canvas.LineTo(tip.X + geometry.PivotBOffset, tip.Y);
}

void DrawTicks(MeterCanvas& canvas, const MeterGeometry& geometry) {
  canvas.SetPenColor(TickColour);
  canvas.SetBrushColor(NumeralBoxColour);
  for (const std::int32_t position : TickPositions) {
    DrawTick(canvas, geometry, ScaleDegrees(position));
  }
}

void DrawNumbers(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t cx,
                 std::int32_t cy) {
  // The brush is left as it is: each numeral's box takes the brush that the last drawing left,
  // black at both places that draw the numerals.
  for (std::size_t n = 1; n <= NumberPositions.size(); ++n) {
    canvas.SetFontSize(geometry.NumberFontSize);
    canvas.SetFontColor(NumeralColour);
    canvas.SetFontName("arial");
    const long double a = DialAngle(ScaleDegrees(NumberPositions[n - 1]));
    const Point corner = DialPoint(cx, cy, a, geometry.NumberRadius);
    canvas.TextOut(corner.X, corner.Y, std::to_string(n));
  }
}

void DrawBevel(MeterCanvas& canvas, const MeterGeometry& geometry) {
  // The outline keeps the pen width of the last drawing: the ticks' width inside a repaint, the
  // needles' width when the settings are confirmed while the meter runs.
  const std::int32_t left = geometry.BevelLeft;
  const std::int32_t top = geometry.BevelTop;
  const std::int32_t right = geometry.BevelRight;
  const std::int32_t bottom = geometry.BevelBottom;
  const std::int32_t depth = geometry.BevelDepth;
  canvas.SetPenColor(BevelOutlineColour);

  canvas.SetBrushColor(BevelTopColour);
  const std::array<Point, 4> topStrip{
      Point{left, top}, Point{depth, depth}, Point{right - depth, depth}, Point{right, top}};
  canvas.Polygon(topStrip);

  canvas.SetBrushColor(BevelSideColour);
  const std::array<Point, 4> leftStrip{
      Point{left, top}, Point{depth, depth}, Point{depth, bottom - depth}, Point{left, bottom}};
  canvas.Polygon(leftStrip);
  const std::array<Point, 4> rightStrip{Point{right, top}, Point{right - depth, depth},
                                        Point{right - depth, bottom - depth}, Point{right, bottom}};
  canvas.Polygon(rightStrip);

  canvas.SetBrushColor(BevelBottomColour);
  const std::array<Point, 4> bottomStrip{Point{left, bottom}, Point{depth, bottom - depth},
                                         Point{right - depth, bottom - depth},
                                         Point{right, bottom}};
  canvas.Polygon(bottomStrip);

  // The numerals drawn after the bevel take their boxes from the brush it leaves.
  canvas.SetBrushColor(NumeralBoxColour);
}

void RedrawNumeralsAndBevel(MeterCanvas& canvas, const MeterGeometry& geometry) {
  DrawNumbers(canvas, geometry, geometry.PivotAX, geometry.PivotY);
  DrawNumbers(canvas, geometry, geometry.PivotAX + geometry.PivotBOffset, geometry.PivotY);
  DrawBevel(canvas, geometry);
}

void PaintFace(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
               ScaleTable& table, std::int32_t windowWidth, std::int32_t windowHeight) {
  canvas.SetPenColor(TickColour);
  canvas.SetBrushColor(FaceColour);
  canvas.FillRect(0, 0, windowWidth, windowHeight);
  DrawTicks(canvas, geometry);
  RedrawNumeralsAndBevel(canvas, geometry);
  // Both tips on the left pivot: the next needle drawing then erases only along the pivot row,
  // below the clip rectangle, and leaves the fresh face untouched.
  tips.PrevTipA = Point{geometry.PivotAX, geometry.PivotY};
  tips.PrevTipB = Point{geometry.PivotAX, geometry.PivotY};
  BuildScaleTable(table);
}

}  // namespace ppm
