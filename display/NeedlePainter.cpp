#include "display/NeedlePainter.h"

namespace ppm {

void DrawNeedles(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
                 long double dA, long double dB, const Face& face) {
  DrawNeedles(canvas, geometry, tips, dA, dB, PlanTicks(geometry, face));
}

void DrawNeedles(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
                 long double dA, long double dB, std::span<const TickLine> ticks) {
  const long double aA = DialAngle(dA);
  const long double aB = DialAngle(dB);
  const std::int32_t pivotBX = geometry.PivotAX + geometry.PivotBOffset;
  canvas.SetClipRect(0, 0, geometry.ClipRight, geometry.ClipBottom);

  // The erase lines keep the pen width the pen has now: the needles' own width after a needle
  // drawing, so each covers its old needle exactly; after a repaint both lie on the pivot row.
  canvas.SetPenColor(NeedleEraserColour);
  canvas.MoveTo(pivotBX, geometry.PivotY);
  canvas.LineTo(tips.PrevTipB.X, tips.PrevTipB.Y);
  canvas.MoveTo(geometry.PivotAX, geometry.PivotY);
  canvas.LineTo(tips.PrevTipA.X, tips.PrevTipA.Y);

  // The erase lines cut through the tick band; the ticks go back before the new needles, so a
  // needle lies on top of any tick it crosses.
  DrawTicks(canvas, geometry, ticks);

  canvas.SetPenWidth(geometry.NeedleWidth);
  canvas.SetPenColor(NeedleColour);
  const Point tipB = DialPoint(pivotBX, geometry.PivotY, aB, geometry.NeedleLength);
  canvas.MoveTo(pivotBX, geometry.PivotY);
  canvas.LineTo(tipB.X, tipB.Y);
  tips.PrevTipB = tipB;
  const Point tipA = DialPoint(geometry.PivotAX, geometry.PivotY, aA, geometry.NeedleLength);
  canvas.MoveTo(geometry.PivotAX, geometry.PivotY);
  canvas.LineTo(tipA.X, tipA.Y);
  tips.PrevTipA = tipA;

  canvas.ClearClip();
}

void DrawLamp(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t x, bool lit) {
  // The outline keeps the pen width of the last drawing (the needles', or the ticks' for the first
  // lamps after a repaint).
  canvas.SetBrushColor(lit ? LampLitColour : LampDarkColour);
  canvas.SetPenColor(LampOutlineColour);
  canvas.Ellipse(x, geometry.LampTop, x + geometry.LampSize, geometry.LampTop + geometry.LampSize);
}

}  // namespace ppm
