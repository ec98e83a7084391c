#include "display/GoniometerPanel.h"

#include <algorithm>
#include <cmath>

#include "display/Colours.h"

namespace ppm {

void GoniometerPanel::SetShown(bool shown) {
  if (shown == IsShown) return;
  IsShown = shown;
  if (!shown) return;
  Dots.Clear();
  FramesSinceRedraw = 0;
  SecondsToFadeBy = 0.0;
  Due = false;
  WholeOwed = true;
}

std::int32_t GoniometerPanel::BandHeight(std::int32_t meterWidth) const {
  if (!IsShown || meterWidth < OfferedFromWidth) return 0;
  return SquareSide(meterWidth) + 2 * MarginPx;
}

void GoniometerPanel::LayOut(const SurfacePlan&, const PanelBand* band) {
  if (band == nullptr || band->Area.Empty()) {
    Band = {};
    Area = {};
    Dots.Resize(0, 1);
    return;
  }
  Band = band->Area;
  const std::int32_t wanted = DevicePixels(SquareSide(band->MeterWidth), band->Ratio);
  const std::int32_t side =
      std::min({wanted, Band.Right - Band.Left, Band.Bottom - Band.Top});
  const auto lineWidth = static_cast<std::int32_t>(std::lround(band->Ratio));
  Dots.Resize(side, lineWidth);
  const std::int32_t shown = Dots.Side();
  const std::int32_t left = Band.Left + (Band.Right - Band.Left - shown) / 2;
  const std::int32_t top = Band.Top + (Band.Bottom - Band.Top - shown) / 2;
  Area = {left, top, left + shown, top + shown};
  WholeOwed = true;
}

void GoniometerPanel::Take(const FrameBlock& block, double calibrationDb) {
  const SampleRate rate = block.Rate();
  if (!IsShown || Area.Empty() || rate.FramesPerSecond <= 0) return;
  if (Dots.SetCalibration(calibrationDb)) WholeOwed = true;
  Dots.Plot(block);
  SecondsToFadeBy += rate.SecondsOf(block.Frames());
  const auto redrawFrames =
      std::max<std::int64_t>(1, std::llround(rate.FramesIn(RedrawSeconds)));
  FramesSinceRedraw += block.Frames();
  if (FramesSinceRedraw >= redrawFrames) {
    Due = true;
    FramesSinceRedraw %= redrawFrames;
  }
}

void GoniometerPanel::Draw(MeterCanvas& canvas) {
  if (!IsShown || Area.Empty() || (!Due && !WholeOwed)) return;
  PictureBox box = Dots.Changed();
  if (WholeOwed) {
    // The band's margins hold what stood there before it (a strip that moved), or the face.
    canvas.SetBrushColor(GoniometerFieldColour);
    canvas.FillRect(Band.Left, Band.Top, Band.Right, Band.Bottom);
    box = Dots.Whole();
    WholeOwed = false;
  }
  if (!box.Empty()) {
    canvas.DrawPixels(Area.Left + box.Left, Area.Top + box.Top, box.Width(), box.Height(),
                      Dots.Compose(box));
  }
  if (Due) {
    // What was drawn now fades by the sound recorded since the last fade.
    Dots.Fade(SecondsToFadeBy);
    SecondsToFadeBy = 0.0;
    Due = false;
  }
}

SurfaceRect GoniometerPanel::Takes() const { return IsShown ? Band : SurfaceRect{}; }

}  // namespace ppm
