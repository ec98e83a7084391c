#pragma once
// The drawing operations the meter needs of its surface. The pen, brush, font, current point and
// clip persist between every drawing: a routine sets only what it names and inherits the rest.
//
// One buffer's drawing, and what a canvas may save on it. For every buffer the metering cycle
// draws the moving parts, the lamps that change and then both needles with the ticks they cross
// (lines and discs, the needles inside their clip rectangle from (0, 0) to (ClipRight,
// ClipBottom), which holds the lamps too), and ends with EndBufferDrawing. A canvas may leave a
// buffer's lines and discs undrawn when they repeat the last buffer's exactly (the same shapes,
// pens, brushes and clip, in the same order) on pixels that nothing else has drawn over since:
// needles at rest and quiet lamps then cost nothing. Where they differ, it may leave undrawn
// those that the differing ones do not reach, and that do not reach the ones it draws again: the
// ticks a moving needle does not come near. Until EndBufferDrawing, or until its owner asks what
// was drawn, a canvas may hold a buffer's lines and discs back.
//
// The rule for everything else (a readout, a marker, a strip, a picture: text, rectangles,
// polygons, pixels), drawn in the cycle or at any other time: it is always drawn, and it leaves
// that saving alone only while it stays clear of the buffers' lines and discs, that is outside the
// needles' clip rectangle. Draw such things in an area of their own, the label strip below the
// frame or a band below it; each one drawn over the dials ends the saving for the next buffer or
// two, as a repaint of the face does.

#include <cstdint>
#include <span>
#include <string_view>

#include "display/Colours.h"
#include "display/MeterGeometry.h"

namespace ppm {

enum class PenStyle { Solid };

class MeterCanvas {
 public:
  virtual ~MeterCanvas() = default;

  virtual void SetPenColor(Colour colour) = 0;
  virtual void SetPenWidth(std::int32_t widthPx) = 0;  // 0 and 1 both draw one pixel wide
  virtual void SetPenStyle(PenStyle style) = 0;
  virtual void SetBrushColor(Colour colour) = 0;
  virtual void SetFontName(std::string_view name) = 0;
  virtual void SetFontSize(std::int32_t points) = 0;
  virtual void SetFontColor(Colour colour) = 0;
  virtual void MoveTo(std::int32_t x, std::int32_t y) = 0;
  // With a one-pixel pen the end point itself is left unset.
  virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
  virtual void Polygon(std::span<const Point> points) = 0;
  // Right and bottom edges excluded.
  virtual void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // Characters in the font colour on an opaque box of the brush colour.
  virtual void TextOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
  // How far TextOut of text in the current font would advance, in pixels: the width of its box.
  // Draws nothing and changes no drawing state.
  virtual std::int32_t TextWidth(std::string_view text) = 0;
  // How tall TextOut's box is in the current font, in pixels: the font's ascent and descent.
  // Draws nothing and changes no drawing state.
  virtual std::int32_t TextHeight() = 0;
  // Right and bottom edges excluded; no outline.
  virtual void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  // A picture of width by height pixels with its top-left corner at (x, y): rgb holds its rows
  // from the top, each left to right, every pixel 0xRRGGBB (RgbPixel; the top byte is ignored).
  // Cut by the clip and the surface's edges; a picture with fewer pixels than width by height
  // draws nothing. One of the drawings of "everything else" above: always drawn, and kept outside
  // the needles' clip. Changes no drawing state.
  virtual void DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          std::span<const std::uint32_t> rgb) = 0;
  virtual void SetClipRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void ClearClip() = 0;
  // The end of one buffer's drawing (see above); draws nothing and changes no drawing state. The
  // metering cycle calls it once per buffer, after its last drawing.
  virtual void EndBufferDrawing() = 0;
};

}  // namespace ppm
