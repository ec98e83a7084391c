#include "display/DialsPanel.h"

#include "core/Faces.h"
#include "display/NeedlePainter.h"

namespace ppm {

namespace {

void DrawLampAction(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t x,
                    LampAction action) {
  if (action == LampAction::Unchanged) return;
  DrawLamp(canvas, geometry, x, action == LampAction::Lit);
}

}  // namespace

DialsPanel::DialsPanel(const MeterGeometry& surface, ScaleTable& table)
    : Geometry(surface), Table(table), DialFace(&BbcFace()) {}

bool DialsPanel::SetFace(const Face& face) {
  if (&face == DialFace) return false;
  DialFace = &face;
  return true;
}

void DialsPanel::Show(const LampActions& lamps, const DialReading& reading, double calibrationDb) {
  Lamps = lamps;
  Positions = reading.Needles;
  if (DialFace != &BbcFace()) {
    Positions = {FaceNeedlePosition(*DialFace, reading.LevelA, calibrationDb),
                 FaceNeedlePosition(*DialFace, reading.LevelB, calibrationDb)};
  }
  NeedlesOwed = true;
}

void DialsPanel::PaintFace(MeterCanvas& canvas, std::int32_t windowWidth,
                           std::int32_t windowHeight) {
  ppm::PaintFace(canvas, Geometry, Tips, Table, windowWidth, windowHeight, *DialFace);
}

void DialsPanel::LayOut(const SurfacePlan&, const PanelBand*) {}

void DialsPanel::Draw(MeterCanvas& canvas) {
  if (NumeralsOwed) {
    NumeralsOwed = false;
    RedrawNumeralsAndBevel(canvas, Geometry, *DialFace);
  }
  if (!NeedlesOwed) return;
  NeedlesOwed = false;
  DrawLampAction(canvas, Geometry, Geometry.LampAX, Lamps.Left);
  DrawLampAction(canvas, Geometry, Geometry.LampBX, Lamps.Right);
  canvas.SetPenStyle(PenStyle::Solid);
  DrawNeedles(canvas, Geometry, Tips, ScaleDegrees(Positions.NeedleA),
              ScaleDegrees(Positions.NeedleB), Ticks.For(Geometry, *DialFace));
}

}  // namespace ppm
