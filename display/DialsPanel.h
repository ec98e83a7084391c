#pragma once
// The two dials as a panel: the face they show, the lamps, and the needles where the face puts a
// cycle's reading, drawn with the saving of the needles' clip (MeterCanvas.h). They stand where
// the layout puts them and take no band and no click: a click on the dials is the window's (a
// drag, the double-click that shows or hides the label strip).

#include <cstdint>

#include "core/DialDetector.h"
#include "core/Face.h"
#include "core/Needles.h"
#include "core/OverIndicator.h"
#include "core/ScaleTable.h"
#include "display/FacePainter.h"
#include "display/Panel.h"
#include "display/TickLines.h"

namespace ppm {

class DialsPanel final : public Panel {
 public:
  // The surface's layout, and the scale table a repaint of the face builds (the classic
  // ballistics count in it); both outlive the panel.
  DialsPanel(const MeterGeometry& surface, ScaleTable& table);

  // The face the dials show from the next repaint on: answers whether it is another, which then
  // wants one.
  bool SetFace(const Face& face);
  const Face& Shown() const { return *DialFace; }

  // Both needles at rest (a meter being made, or scaled anew).
  void Rest() { Positions = NeedleState{0, 0}; }
  // A cycle's reading, drawn at the next drawing: the lamps that changed, and the needles. On the
  // BBC face they stand where the scale table put them; on any other where its own law puts the
  // levels against the calibration level, dBFS.
  void Show(const LampActions& lamps, const DialReading& reading, double calibrationDb);
  const NeedleState& Needles() const { return Positions; }

  // A full repaint of the face over the window's outer size; builds the scale table.
  void PaintFace(MeterCanvas& canvas, std::int32_t windowWidth, std::int32_t windowHeight);

  void LayOut(const SurfacePlan& plan, const PanelBand* band) override;
  void Draw(MeterCanvas& canvas) override;
  // The repaint drew the needles where they stood: nothing is owed.
  void Forget() override {}
  // The numerals and the bevel are drawn again over whatever the dialog's closing left.
  void Renew() override { NumeralsOwed = true; }
  bool Owns(std::int32_t, std::int32_t) const override { return false; }

 private:
  const MeterGeometry& Geometry;
  ScaleTable& Table;
  const Face* DialFace;
  NeedleTips Tips;              // PrevTipA, PrevTipB
  TickLines Ticks;              // the face's, for the layout
  NeedleState Positions;        // NeedleA, NeedleB, as the dials show them
  LampActions Lamps{};
  bool NeedlesOwed = false;
  bool NumeralsOwed = false;
};

}  // namespace ppm
