#pragma once
// How the meter's lines and discs become pixels on a QImage: the one place that decides it, used
// by the canvas for the surface itself and for the scratch mask whose pixels it remembers.

#include <QImage>
#include <QPainter>
#include <QRect>

#include "display/MeterCanvas.h"

namespace ppm {

// 0x00BBGGRR to the opaque 32-bit pixel that QPainter writes into an RGB32 or ARGB32 image.
constexpr QRgb PixelOf(Colour colour) { return 0xFF000000u | RgbPixel(colour); }

// Widths 0 and 1 (and anything below) draw one pixel wide.
constexpr bool IsOnePixelPen(std::int32_t widthPx) { return widthPx <= 1; }

// Puts the pen on the painter: flat ends for one-pixel lines, centred round ends for wider ones.
void ApplyPen(QPainter& painter, QRgb pixel, std::int32_t widthPx);

// A line as the meter's canvas draws it. A one-pixel line sets its start point and leaves its
// end point as it was, in every direction, and a line of length zero sets nothing; QPainter
// itself sets the end and skips the start in half the directions. clip is the active clip
// rectangle (or the image's rectangle); the painter must be active on image with pen and clip set.
void RenderLine(QPainter& painter, QImage& image, const QRect& clip, std::int32_t widthPx,
                QPoint from, QPoint to, QRgb penPixel);

// The disc inscribed in the box whose right and bottom edges are excluded; the outline is centred
// on the disc's edge, so a one-pixel outline stays exactly inside the box.
void RenderEllipse(QPainter& painter, const QRect& box);

// Every pixel a line or an ellipse with this pen can touch: the margin covers round caps and the
// centred outline.
QRect LineReach(QPoint from, QPoint to, std::int32_t widthPx);
QRect EllipseReach(const QRect& box, std::int32_t widthPx);

// The rectangle from (x1, y1) to (x2, y2), right and bottom edges excluded, corners in any order.
QRect NormalisedRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

}  // namespace ppm
