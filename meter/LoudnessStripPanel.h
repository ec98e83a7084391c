#pragma once
// The loudness strip as a panel: the band it takes below the label strip while shown, and the
// strip that measures while it is shown, which it draws after each reading taken, all of it after
// a repaint. A click on it starts the integrated loudness, the range and the true peak again.

#include <cstdint>

#include "display/LoudnessStripLayout.h"
#include "display/Panel.h"
#include "meter/LoudnessStrip.h"

namespace ppm {

class LoudnessStripPanel final : public Panel {
 public:
  // The strip shown, or none: placed where the panel stands, drawn with its next reading.
  void Attach(LoudnessStrip* strip);
  LoudnessStrip* Strip() const { return Shown; }
  // A reading was taken: its figures are drawn at the next drawing.
  void FiguresChanged() { Changed = true; }

  // While shown, the rows the strip's form needs at the meter's width.
  std::int32_t BandHeight(std::int32_t meterWidth) const override;
  // The strip in its band, its font in the screen's own pixels; nowhere without one.
  void LayOut(const SurfacePlan& plan, const PanelBand* band) override;
  // Where the strip is drawn, in which font and form: all of it anew with the next figures.
  void Place(const LoudnessStripPlace& place);
  const LoudnessStripPlace& Where() const { return Area; }
  // Where clicks on it land, logical.
  const LoudnessStripPlace& ClickWhere() const { return ClickArea; }

  void Draw(MeterCanvas& canvas) override;
  void Forget() override;
  void Renew() override { Forget(); }
  bool Owns(std::int32_t x, std::int32_t y) const override {
    return Shown != nullptr && ClickArea.Contains(x, y);
  }
  SurfaceRect Takes() const override;

 private:
  LoudnessStrip* Shown = nullptr;
  LoudnessStripPlace Area;
  LoudnessStripPlace ClickArea;  // where clicks land, in the window's logical pixels
  bool Changed = false;  // figures, or the whole strip, wait to be drawn
};

}  // namespace ppm
