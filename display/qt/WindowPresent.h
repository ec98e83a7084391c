#pragma once
// The meter's surface onto its window: the window region that shows a part of the surface, the
// direct copy of that region into the window's backing store with its flush, and the drawing of
// the surface in a paint event. It knows the surface, the client area it is shown in, the
// screen's device pixels per logical pixel and what covers the surface, and no window class.

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <span>

class QBackingStore;
class QWindow;

namespace ppm {

// Where the surface is shown: the client area in the window's logical pixels, and the screen's
// device pixels per logical pixel (the surface holds device pixels).
struct SurfaceOnWindow {
  const QImage& Surface;
  QRect Client;
  qreal Ratio = 1.0;
};

// The window region, in logical pixels, that shows the given surface region: at a ratio other
// than 1 each surface rectangle becomes the logical pixels that cover it.
QRegion WindowRegionOf(const SurfaceOnWindow& shown, const QRegion& surfaceRegion);

// The surface's pixels under a rectangle of the window (logical pixels): at a ratio other than 1,
// all the device pixels it touches.
QRect SurfaceRectOf(const SurfaceOnWindow& shown, const QRect& windowRect);

// The window region's pixels straight into the window's backing store, which then goes to the
// screen: what a repaint would do through the paint event, without the widget machinery around it
// (the paint event, a painter, the child widgets' bookkeeping), 40 times a second. Only for a
// region inside the client area that none of the covering rectangles (child controls drawn over
// the surface) touches, at the screen's own scale; answers false, having presented nothing,
// otherwise, and the window repaints the region itself.
bool PresentDirectly(const SurfaceOnWindow& shown, QBackingStore* store, QWindow& window,
                     const QRegion& region, std::span<const QRect> covering);

// Draws the surface's part of a paint event's region (window coordinates) with the painter.
void PaintSurface(QPainter& painter, const SurfaceOnWindow& shown, const QRegion& region);

}  // namespace ppm
