#include "display/PeakReadoutsPanel.h"

#include <cstddef>
#include <utility>

namespace ppm {

namespace {

constexpr std::array<ReadoutSide, 2> Sides{ReadoutSide::Left, ReadoutSide::Right};

}  // namespace

void PeakReadoutsPanel::LayOut(const SurfacePlan& plan, const PanelBand*) {
  SetFoot(plan.ReadoutFoot);
  ClickLayout = plan.ClickLayout;
  ClickFoot = plan.ClickReadoutFoot;
}

void PeakReadoutsPanel::SetTexts(bool shown, std::string left, std::string right) {
  Shown = shown;
  Texts = {std::move(left), std::move(right)};
  Changed = true;
}

bool PeakReadoutsPanel::Meets(const SurfaceRect& area) const {
  for (const ReadoutSide side : Sides) {
    const ReadoutArea readout = PeakReadoutArea(Geometry, side, Foot);
    if (area.Meets(SurfaceRect{readout.Left, readout.Top, readout.Right, readout.Bottom})) {
      return true;
    }
  }
  return false;
}

// The pen is left alone: the lamps and the needles' erase lines take its width.
void PeakReadoutsPanel::Draw(MeterCanvas& canvas) {
  if (!Changed) return;
  Changed = false;
  if (Covered) {
    Drawn = {};
    return;
  }
  for (std::size_t i = 0; i < Sides.size(); ++i) {
    std::string& drawn = Drawn[i];
    if (!Shown) {
      if (!drawn.empty()) ErasePeakReadout(canvas, Geometry, Sides[i], Foot);
      drawn.clear();
      continue;
    }
    if (Texts[i] == drawn) continue;
    DrawPeakReadout(canvas, Geometry, Sides[i], Foot, Texts[i]);
    drawn = Texts[i];
  }
}

void PeakReadoutsPanel::Forget() {
  Drawn = {};
  Changed = true;
}

void PeakReadoutsPanel::Renew() {
  // Hidden, the areas hold the face's colour, or a text still to be erased.
  if (Shown) Drawn = {};
  Changed = true;
}

bool PeakReadoutsPanel::Owns(std::int32_t x, std::int32_t y) const {
  if (!Shown) return false;
  for (const ReadoutSide side : Sides) {
    if (PeakReadoutArea(ClickLayout, side, ClickFoot).Contains(x, y)) return true;
  }
  return false;
}

}  // namespace ppm
