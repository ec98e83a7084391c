#pragma once
// The drawing operations the meter needs of its surface. The pen, brush, font, current point and
// clip persist between every drawing: a routine sets only what it names and inherits the rest.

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
  // Right and bottom edges excluded; no outline.
  virtual void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void SetClipRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void ClearClip() = 0;
};

}  // namespace ppm
