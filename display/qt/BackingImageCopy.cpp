#include "display/qt/BackingImageCopy.h"

#include <QPaintEngine>
#include <cstring>

namespace ppm {

bool CopyIntoImage(QImage& target, QPoint targetOffset, const QImage& surface, QPoint surfaceOrigin,
                   const QRegion& region) {
  const QImage::Format format = target.format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
  if (surface.format() != QImage::Format_RGB32 || target.devicePixelRatio() != 1.0) return false;
  for (const QRect& r : region) {
    if (!target.rect().contains(r.translated(targetOffset)) ||
        !surface.rect().contains(r.translated(-surfaceOrigin))) {
      return false;
    }
  }
  for (const QRect& r : region) {
    const QRect to = r.translated(targetOffset);
    const QRect from = r.translated(-surfaceOrigin);
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int row = 0; row < r.height(); ++row) {
      std::memcpy(target.scanLine(to.top() + row) + static_cast<qsizetype>(to.left()) * 4,
                  surface.constScanLine(from.top() + row) + static_cast<qsizetype>(from.left()) * 4,
                  bytes);
    }
  }
  return true;
}

bool CopyIntoBackingImage(QPainter& painter, const QImage& surface, QPoint surfaceOrigin,
                          const QRegion& region) {
  QPaintDevice* device =
      painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate) return false;
  const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
  return CopyIntoImage(*static_cast<QImage*>(device), offset, surface, surfaceOrigin, region);
}

}  // namespace ppm
