#pragma once
// The surface's layout from the meter's size: how tall the window and its surface are, where the
// peak readouts' rows end, and the bands the panels below the label strip take, one under the
// other, from the layout in the window's logical pixels, the screen's ratio, and which strips are
// shown. The meter draws in the screen's own pixels (device pixels); the window sizes itself in
// logical ones.

#include <cstdint>
#include <vector>

#include "display/MeterGeometry.h"

namespace ppm {

// A logical length in device pixels: rounded to nearest, held within 32 bits.
std::int32_t DevicePixels(std::int32_t logical, double ratio);

// A rectangle on the surface, right and bottom edges excluded.
struct SurfaceRect {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  bool Meets(const SurfaceRect& other) const {
    return !Empty() && !other.Empty() && Left < other.Right && other.Left < Right &&
           Top < other.Bottom && other.Top < Bottom;
  }
  friend bool operator==(const SurfaceRect&, const SurfaceRect&) = default;
};

// What the window knows of itself.
struct SurfaceFacts {
  MeterGeometry Window;            // the layout in the window's logical pixels
  double Ratio = 1.0;              // device pixels per logical pixel
  // The first surface row below the label strip's controls, logical: in a meter narrower than
  // about 110 pixels they reach below the full window's client area.
  std::int32_t ControlsFoot = 0;
  bool LabelStripShown = true;
  // The heights of the bands the panels below the label strip take, logical, top to bottom: one
  // for each panel shown there.
  std::vector<std::int32_t> BandHeights;
};

// The band of one panel below the label strip: the surface's full width, the rows the panel asked
// for.
struct PanelBand {
  SurfaceRect Area;             // device pixels
  SurfaceRect ClickArea;        // where clicks land: logical, from the surface's top-left corner
  double Ratio = 1.0;           // device pixels per logical pixel, for the panel's fonts
  std::int32_t MeterWidth = 0;  // logical, what the panel's own layout is chosen for
};

// Where everything beside the dials stands. Logical rows count from the surface's top, inside the
// window's border; device ones are the surface's own.
struct SurfacePlan {
  std::int32_t WindowHeight = 0;   // the window's outer height, logical
  std::int32_t SurfaceWidth = 1;   // the surface's pixels, device
  std::int32_t SurfaceHeight = 1;
  // The first row below the label strip, device: where the peak readouts' areas end.
  std::int32_t ReadoutFoot = 1;
  // Where clicks land: the layout and the readouts' foot in it, in the window's logical pixels.
  MeterGeometry ClickLayout;
  std::int32_t ClickReadoutFoot = 1;
  // One band for each of the facts' heights, in their order.
  std::vector<PanelBand> Bands;
};

// The surface is the client area at the full height (the label strip shown) and, while panels
// stand below it, their bands' heights more; a compact window shows its top part. The bands stand
// below the label strip, or below the frame where the label strip is hidden.
SurfacePlan PlanSurface(const SurfaceFacts& facts);

}  // namespace ppm
