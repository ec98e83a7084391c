#pragma once
// The goniometer as a panel: a stereo vectorscope of the recorded channels A and B, whatever the
// dials show, in a band below the label strip (GoniometerPicture.h holds what it shows and its
// scale). The square is about 40 % of the meter's width, centred in the band's full width with a
// margin above and below, from a meter of OfferedFromWidth pixels up: its 61-pixel square is the
// smallest in which the axes, both rings and a programme's shape stay apart. While shown it takes
// every buffer's frames and draws the picture every RedrawSeconds of recorded sound, only the part
// that changed: nothing once everything has faded in silence. It takes no click: a click, a drag
// or a double-click on it is the window's, as on the dials. Runs on the GUI thread.

#include <cstdint>

#include "core/FrameBlock.h"
#include "display/GoniometerPicture.h"
#include "display/Panel.h"

namespace ppm {

class GoniometerPanel final : public Panel {
 public:
  // The narrowest meter (logical pixels) that shows it.
  static constexpr std::int32_t OfferedFromWidth = 150;
  // The rows above and below the square in its band, logical.
  static constexpr std::int32_t MarginPx = 4;
  // How often the picture is drawn, in seconds of recorded sound: 25 times a second.
  static constexpr double RedrawSeconds = 0.04;
  // How long the last dots take to fade to dark after the sound stops, drawn dark at a redraw: a
  // dot at full brightness is below GoniometerPicture::FadedOut after five half-lives and dark
  // at the redraw after (0.24 s), with a redraw to spare.
  static constexpr double SecondsToFade = 0.3;

  // The square's side for a meter this wide, logical: an odd number near 40 % of it.
  static std::int32_t SquareSide(std::int32_t meterWidth) { return 2 * (meterWidth / 5) + 1; }

  // Shown or not from now on; shown anew, the picture starts dark and is drawn whole.
  void SetShown(bool shown);
  bool Shown() const { return IsShown; }
  // A buffer's frames, as recorded, and the calibration level it was metered with (dBFS): every
  // pair lit, the picture due once RedrawSeconds have passed at the block's rate. A block without
  // a rate counts no time and shows nothing.
  void Take(const FrameBlock& block, double calibrationDb);

  // While shown, from OfferedFromWidth up: the square and its margins.
  std::int32_t BandHeight(std::int32_t meterWidth) const override;
  // The square centred in its band, in device pixels, its lines and dots a logical pixel wide;
  // nowhere without a band. Laid out, the picture starts dark and is drawn whole.
  void LayOut(const SurfacePlan& plan, const PanelBand* band) override;
  void Draw(MeterCanvas& canvas) override;
  void Forget() override { WholeOwed = true; }
  void Renew() override { WholeOwed = true; }
  bool Owns(std::int32_t, std::int32_t) const override { return false; }
  SurfaceRect Takes() const override;

  // Where the square stands on the surface, device pixels: empty without a band.
  const SurfaceRect& Square() const { return Area; }
  const GoniometerPicture& Picture() const { return Dots; }

 private:
  bool IsShown = false;
  SurfaceRect Band;  // device pixels
  SurfaceRect Area;  // the square in it
  GoniometerPicture Dots;
  std::int64_t FramesSinceRedraw = 0;
  double SecondsToFadeBy = 0.0;  // recorded since the last fade
  bool Due = false;        // RedrawSeconds have passed since the last redraw
  bool WholeOwed = false;  // the band and the whole square wait to be drawn
};

}  // namespace ppm
