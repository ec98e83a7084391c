#pragma once
// A part of the meter's surface: the dials, the peak readouts, the correlation meter, the loudness
// strip, the goniometer. A panel lays itself out from the surface's plan, draws what changed since
// it last drew, and takes the clicks in its area, doing what it was given to do with them. A panel beside the dials asks for a band
// of rows below the label strip and is given one there; the plan puts every band below the
// needles' clip, so that it leaves the needles' saving alone (MeterCanvas.h). Everything here runs
// on the GUI thread.

#include <cstdint>
#include <functional>
#include <utility>

#include "display/MeterCanvas.h"
#include "display/SurfaceLayout.h"

namespace ppm {

class Panel {
 public:
  virtual ~Panel() = default;

  // The rows the panel takes below the label strip while it shows, for a meter this wide
  // (logical pixels): none where it stands elsewhere or shows nothing now.
  virtual std::int32_t BandHeight(std::int32_t meterWidth) const {
    static_cast<void>(meterWidth);
    return 0;
  }
  // Where the panel stands from now on: the surface's plan, and the band it asked for (none for a
  // panel that asked for none).
  virtual void LayOut(const SurfacePlan& plan, const PanelBand* band) = 0;
  // Draws what changed since the panel last drew, and nothing where nothing did.
  virtual void Draw(MeterCanvas& canvas) = 0;
  // What the panel showed has been painted over (a repaint of the face): all of it is drawn at
  // the next drawing.
  virtual void Forget() = 0;
  // Something else may have drawn over the panel's area, which still holds what the panel drew
  // (a dialog closing over the meter): what it shows is drawn anew at the next drawing.
  virtual void Renew() = 0;
  // Whether a point is the panel's, where clicks land (in the window's logical pixels, from the
  // surface's top-left corner: the plan's click places).
  virtual bool Owns(std::int32_t x, std::int32_t y) const = 0;

  // The part of the surface the panel takes from those drawn before it while it shows (device
  // pixels): its band; nothing for a panel without one.
  virtual SurfaceRect Takes() const { return {}; }
  // Whether the panel's area meets a part of the surface; and whether a panel drawn after it
  // takes that part now, where this one then neither draws nor erases. Only a panel that can
  // stand under a band (the readouts in the label strip's rows) says so.
  virtual bool Meets(const SurfaceRect& area) const {
    static_cast<void>(area);
    return false;
  }
  virtual void SetCovered(bool covered) { static_cast<void>(covered); }

  // What a click on the panel does, given by whoever the panel serves; until given, nothing. A
  // double-click there is two clicks, each doing this; the window's own double-click (the label
  // strip shown or hidden) is for the rest of the surface.
  void OnClick(std::function<void()> action) { Action = std::move(action); }
  void Click() const {
    if (Action) Action();
  }

 private:
  std::function<void()> Action;
};

}  // namespace ppm
