#include "meter/LoudnessStripPanel.h"

#include <algorithm>
#include <cmath>

namespace ppm {

void LoudnessStripPanel::Attach(LoudnessStrip* strip) {
  Shown = strip;
  Changed = false;
  if (Shown != nullptr) Shown->Place(Area);
}

std::int32_t LoudnessStripPanel::BandHeight(std::int32_t meterWidth) const {
  return Shown != nullptr ? PlanLoudnessStrip(meterWidth).HeightPx : 0;
}

void LoudnessStripPanel::LayOut(const SurfacePlan&, const PanelBand* band) {
  if (band == nullptr) {
    Place({});
    ClickArea = {};
    return;
  }
  const LoudnessStripPlan strip = PlanLoudnessStrip(band->MeterWidth);
  // The font in the screen's own pixels, as the face's; at least 1 point.
  const std::int32_t points = std::max<std::int32_t>(
      1, static_cast<std::int32_t>(std::lround(strip.FontPoints * band->Ratio)));
  const SurfaceRect& a = band->Area;
  const SurfaceRect& c = band->ClickArea;
  Place({a.Left, a.Top, a.Right, a.Bottom, points, strip.Form});
  ClickArea = {c.Left, c.Top, c.Right, c.Bottom, points, strip.Form};
}

void LoudnessStripPanel::Place(const LoudnessStripPlace& place) {
  Area = place;
  if (Shown != nullptr) Shown->Place(Area);
}

void LoudnessStripPanel::Draw(MeterCanvas& canvas) {
  // Until it has a place, the strip waits with what it owes.
  if (!Changed || Shown == nullptr || Area.Bottom <= Area.Top || Area.Right <= Area.Left) return;
  Changed = false;
  Shown->Draw(canvas);
}

void LoudnessStripPanel::Forget() {
  if (Shown == nullptr) return;
  Shown->Forget();
  Changed = true;
}

SurfaceRect LoudnessStripPanel::Takes() const {
  if (Shown == nullptr) return {};
  return {Area.Left, Area.Top, Area.Right, Area.Bottom};
}

}  // namespace ppm
