#include "display/SurfaceLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace ppm {

std::int32_t DevicePixels(std::int32_t logical, double ratio) {
  const double pixels = std::round(static_cast<double>(logical) * ratio);
  return static_cast<std::int32_t>(std::clamp(pixels, -2147483648.0, 2147483647.0));
}

SurfacePlan PlanSurface(const SurfaceFacts& facts) {
  const MeterGeometry& window = facts.Window;
  const double ratio = facts.Ratio;
  const std::int32_t border = 2 * WindowBorderPx;
  const std::int32_t width = window.MeterWidth - border;
  // The label strip ends where the full window's client area does, or lower where its controls
  // reach further; the full window alone cuts them, a band below shows them whole.
  const std::int32_t labelStripFoot = std::max(window.HeightFull - border, facts.ControlsFoot);
  const std::int32_t bandRows =
      std::accumulate(facts.BandHeights.begin(), facts.BandHeights.end(), std::int32_t{0});

  // Where the compact window ends, just below the frame; below the needles' clip also in a meter
  // narrower than any the dialog offers, whose compact window ends inside it.
  const std::int32_t bandsTop = facts.LabelStripShown
                                    ? labelStripFoot
                                    : std::max(window.HeightCompact - border, window.ClipBottom);
  SurfacePlan plan;
  if (bandRows > 0) {
    plan.WindowHeight = bandsTop + bandRows + border;
  } else {
    plan.WindowHeight = facts.LabelStripShown ? window.HeightFull : window.HeightCompact;
  }
  // Below the label strip the bands reach lowest: the compact window's lie above them.
  const std::int32_t rows = bandRows > 0 ? labelStripFoot + bandRows : window.HeightFull - border;
  plan.SurfaceWidth = std::max(1, DevicePixels(width, ratio));
  plan.SurfaceHeight = std::max(1, DevicePixels(rows, ratio));

  plan.ReadoutFoot = std::max(1, DevicePixels(window.HeightFull - border, ratio));
  plan.ClickLayout = window;
  plan.ClickReadoutFoot = window.HeightFull - border;

  std::int32_t top = bandsTop;
  for (const std::int32_t height : facts.BandHeights) {
    PanelBand band;
    band.ClickArea = {0, top, width, top + height};
    // Each edge rounded on its own, so that bands one under the other meet without a gap.
    band.Area = {0, DevicePixels(top, ratio), DevicePixels(width, ratio),
                 DevicePixels(top + height, ratio)};
    band.Ratio = ratio;
    band.MeterWidth = window.MeterWidth;
    plan.Bands.push_back(band);
    top += height;
  }
  return plan;
}

}  // namespace ppm
