#include "display/TickLines.h"

#include "display/FaceLayout.h"

namespace ppm {

TickLine TickLineAt(const MeterGeometry& geometry, long double d, std::int32_t inner,
                    Colour colour) {
  const long double a = DialAngle(d);
  const std::int32_t outer = geometry.TickInner + geometry.TickLength;
  return TickLine{colour, DialPoint(geometry.PivotAX, geometry.PivotY, a, inner),
                  DialPoint(geometry.PivotAX, geometry.PivotY, a, outer)};
}

std::vector<TickLine> PlanTicks(const MeterGeometry& geometry, const Face& face) {
  // A minor tick is the outer half of the band, so that every tick's tip lies on one arc.
  const std::int32_t minorInner = geometry.TickInner + geometry.TickLength / 2;
  std::vector<TickLine> lines;
  lines.reserve(face.Marks.size());
  for (const FaceMark& mark : face.Marks) {
    lines.push_back(TickLineAt(geometry, MarkDegrees(mark.Position),
                               mark.Size == TickSize::Major ? geometry.TickInner : minorInner,
                               MarkColour(mark.Ink, TickColour)));
  }
  return lines;
}

std::span<const TickLine> TickLines::For(const MeterGeometry& geometry, const Face& face) {
  if (&face != PlannedFace || geometry.PivotAX != PivotAX || geometry.PivotY != PivotY ||
      geometry.TickInner != TickInner || geometry.TickLength != TickLength) {
    PlannedFace = &face;
    PivotAX = geometry.PivotAX;
    PivotY = geometry.PivotY;
    TickInner = geometry.TickInner;
    TickLength = geometry.TickLength;
    Lines = PlanTicks(geometry, face);
  }
  return Lines;
}

}  // namespace ppm
