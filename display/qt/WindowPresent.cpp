#include "display/qt/WindowPresent.h"

#include <QBackingStore>
#include <QPaintDevice>
#include <QWindow>
#include <cmath>

#include "display/qt/BackingImageCopy.h"

namespace ppm {

QRegion WindowRegionOf(const SurfaceOnWindow& shown, const QRegion& surfaceRegion) {
  const QPoint origin = shown.Client.topLeft();
  if (shown.Ratio == 1.0) return surfaceRegion.translated(origin);
  // Surface pixels to the logical pixels that cover them.
  QRegion logical;
  for (const QRect& r : surfaceRegion) {
    const int left = static_cast<int>(std::floor(r.left() / shown.Ratio));
    const int top = static_cast<int>(std::floor(r.top() / shown.Ratio));
    const int right = static_cast<int>(std::ceil((r.right() + 1) / shown.Ratio));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / shown.Ratio));
    logical += QRect(left, top, right - left, bottom - top);
  }
  return logical.translated(origin);
}

QRect SurfaceRectOf(const SurfaceOnWindow& shown, const QRect& windowRect) {
  const QRect local = windowRect.translated(-shown.Client.topLeft());
  if (shown.Ratio == 1.0) return local;
  const int left = static_cast<int>(std::floor(local.left() * shown.Ratio));
  const int top = static_cast<int>(std::floor(local.top() * shown.Ratio));
  const int right = static_cast<int>(std::ceil((local.right() + 1) * shown.Ratio));
  const int bottom = static_cast<int>(std::ceil((local.bottom() + 1) * shown.Ratio));
  return QRect(left, top, right - left, bottom - top);
}

bool PresentDirectly(const SurfaceOnWindow& shown, QBackingStore* store, QWindow& window,
                     const QRegion& region, std::span<const QRect> covering) {
  if (store == nullptr || shown.Ratio != 1.0) return false;
  if (!region.subtracted(QRegion(shown.Client)).isEmpty()) return false;
  for (const QRect& cover : covering) {
    if (region.intersects(cover)) return false;
  }
  store->beginPaint(region);
  QPaintDevice* const device = store->paintDevice();
  const bool copied = device != nullptr && device->devType() == QInternal::Image &&
                      CopyIntoImage(*static_cast<QImage*>(device), QPoint(), shown.Surface,
                                    shown.Client.topLeft(), region);
  store->endPaint();
  if (copied) store->flush(region, &window);
  return copied;
}

void PaintSurface(QPainter& painter, const SurfaceOnWindow& shown, const QRegion& region) {
  const QRegion surfacePart = region.intersected(QRegion(shown.Client));
  const QPoint origin = shown.Client.topLeft();
  if (shown.Ratio == 1.0) {
    if (CopyIntoBackingImage(painter, shown.Surface, origin, surfacePart)) return;
    for (const QRect& r : surfacePart) painter.drawImage(r.topLeft(), shown.Surface, r.translated(-origin));
    return;
  }
  // The surface holds the screen's own pixels: each logical rectangle takes its device pixels.
  for (const QRect& r : surfacePart) {
    const QRectF source(QPointF(r.topLeft() - origin) * shown.Ratio, QSizeF(r.size()) * shown.Ratio);
    painter.drawImage(QRectF(r), shown.Surface, source);
  }
}

}  // namespace ppm
