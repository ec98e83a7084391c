#include "display/FacePainter.h"

#include <array>
#include <cmath>
#include <vector>

#include "display/FaceLayout.h"

namespace ppm {

namespace {

// A tick on both dials.
void DrawTickLine(MeterCanvas& canvas, const MeterGeometry& geometry, const TickLine& tick) {
  canvas.SetPenColor(tick.Ink);
  canvas.SetPenWidth(geometry.TickWidth);
  canvas.MoveTo(tick.From.X, tick.From.Y);
  canvas.LineTo(tick.Tip.X, tick.Tip.Y);
  canvas.MoveTo(tick.From.X + geometry.PivotBOffset, tick.From.Y);
  canvas.LineTo(tick.Tip.X + geometry.PivotBOffset, tick.Tip.Y);
}

void DrawLabels(MeterCanvas& canvas, const std::vector<PlacedLabel>& labels, std::int32_t dx,
                std::int32_t dy) {
  // The brush is left as it is: each label's box takes the brush that the last drawing left,
  // black at both places that draw the labels.
  for (const PlacedLabel& label : labels) {
    canvas.SetFontSize(label.FontPoints);
    canvas.SetFontColor(MarkColour(label.Ink, NumeralColour));
    canvas.SetFontName("arial");
    canvas.TextOut(label.Corner.X + dx, label.Corner.Y + dy, label.Text);
  }
}

// Each zone as one polygon on each dial, an arc between the zone rings with a corner every 2
// scale degrees or less. Drawn before the ticks, which set the pen's width again.
void DrawZones(MeterCanvas& canvas, const MeterGeometry& geometry, const Face& face) {
  const FaceRings rings = RingsOf(geometry);
  for (const FaceZone& zone : face.Zones) {
    const long double from = MarkDegrees(zone.FromPosition);
    const long double to = MarkDegrees(zone.ToPosition);
    const auto steps = static_cast<int>(std::max(1.0L, std::ceil((to - from) / 2.0L)));
    std::vector<Point> outline;
    for (int k = 0; k <= steps; ++k) {
      const long double a = DialAngle(from + (to - from) * k / steps);
      outline.push_back(DialPoint(geometry.PivotAX, geometry.PivotY, a, rings.ZoneOuter));
    }
    for (int k = steps; k >= 0; --k) {
      const long double a = DialAngle(from + (to - from) * k / steps);
      outline.push_back(DialPoint(geometry.PivotAX, geometry.PivotY, a, rings.ZoneInner));
    }
    const Colour colour = MarkColour(zone.Ink, WarningColour);
    canvas.SetPenColor(colour);
    canvas.SetPenWidth(1);
    canvas.SetBrushColor(colour);
    canvas.Polygon(outline);
    for (Point& point : outline) point.X += geometry.PivotBOffset;
    canvas.Polygon(outline);
  }
}

}  // namespace

void DrawTick(MeterCanvas& canvas, const MeterGeometry& geometry, long double d) {
  DrawTickLine(canvas, geometry, TickLineAt(geometry, d, geometry.TickInner, TickColour));
}

void DrawTicks(MeterCanvas& canvas, const MeterGeometry& geometry, const Face& face) {
  DrawTicks(canvas, geometry, PlanTicks(geometry, face));
}

void DrawTicks(MeterCanvas& canvas, const MeterGeometry& geometry, std::span<const TickLine> ticks) {
  canvas.SetPenColor(TickColour);
  canvas.SetBrushColor(NumeralBoxColour);
  for (const TickLine& tick : ticks) DrawTickLine(canvas, geometry, tick);
}

void DrawNumbers(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t cx,
                 std::int32_t cy, const Face& face) {
  DrawLabels(canvas, LayOutLabels(canvas, geometry, face), cx - geometry.PivotAX,
             cy - geometry.PivotY);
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

  // The labels drawn after the bevel take their boxes from the brush it leaves.
  canvas.SetBrushColor(NumeralBoxColour);
}

void RedrawNumeralsAndBevel(MeterCanvas& canvas, const MeterGeometry& geometry, const Face& face) {
  // One layout for both dials: the right dial's labels are the left's moved right.
  const std::vector<PlacedLabel> labels = LayOutLabels(canvas, geometry, face);
  DrawLabels(canvas, labels, 0, 0);
  DrawLabels(canvas, labels, geometry.PivotBOffset, 0);
  DrawBevel(canvas, geometry);
}

void PaintFace(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
               ScaleTable& table, std::int32_t windowWidth, std::int32_t windowHeight,
               const Face& face) {
  canvas.SetPenColor(TickColour);
  canvas.SetBrushColor(FaceColour);
  canvas.FillRect(0, 0, windowWidth, windowHeight);
  DrawZones(canvas, geometry, face);
  DrawTicks(canvas, geometry, face);
  RedrawNumeralsAndBevel(canvas, geometry, face);
  // Both tips on the left pivot: the next needle drawing then erases only along the pivot row,
  // below the clip rectangle, and leaves the fresh face untouched.
  tips.PrevTipA = Point{geometry.PivotAX, geometry.PivotY};
  tips.PrevTipB = Point{geometry.PivotAX, geometry.PivotY};
  // The classic table is the BBC face's, whichever face is drawn.
  BuildScaleTable(table);
}

}  // namespace ppm
