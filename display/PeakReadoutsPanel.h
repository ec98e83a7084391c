#pragma once
// The two peak readouts beside the channel labels as one panel: the texts the running meter feeds
// it, drawn where they differ from what each readout's area holds; erased while they are not shown;
// neither drawn nor erased while a band below the label strip (the loudness strip's) covers their
// rows. A click on either resets
// both.

#include <array>
#include <cstdint>
#include <string>

#include "display/Panel.h"
#include "display/PeakReadoutPainter.h"

namespace ppm {

class PeakReadoutsPanel final : public Panel {
 public:
  // The surface's layout, which the readouts' areas are taken from; it outlives the panel.
  explicit PeakReadoutsPanel(const MeterGeometry& surface) : Geometry(surface) {}

  void LayOut(const SurfacePlan& plan, const PanelBand* band) override;
  // The first row below the label strip, where the readouts' areas end; from the next drawing on,
  // which draws the texts that differ from those drawn.
  void SetFoot(std::int32_t foot) { Foot = foot; }
  // The readouts shown with these texts, or not shown; drawn at the next drawing.
  void SetTexts(bool shown, std::string left, std::string right);
  // Where a band (the loudness strip's) takes the label strip's rows: the readouts are neither
  // drawn nor erased there (the scene draws them anew when the band moves or goes).
  void SetCovered(bool covered) override { Covered = covered; }
  // Whether either readout's area meets a part of the surface.
  bool Meets(const SurfaceRect& area) const override;

  void Draw(MeterCanvas& canvas) override;
  void Forget() override;
  void Renew() override;
  bool Owns(std::int32_t x, std::int32_t y) const override;

 private:
  const MeterGeometry& Geometry;
  std::int32_t Foot = 1;
  MeterGeometry ClickLayout;  // where clicks land, in the window's logical pixels
  std::int32_t ClickFoot = 1;
  bool Shown = false;
  std::array<std::string, 2> Texts;  // left dial's first
  bool Covered = false;
  bool Changed = false;  // something since the last drawing may have changed a text
  // What each readout's area holds, left dial first: the text drawn there, or empty for the face.
  std::array<std::string, 2> Drawn;
};

}  // namespace ppm
