#include "display/qt/CanvasRaster.h"

#include <algorithm>
#include <cstdint>

#include <QPen>

namespace ppm {

namespace {

QRgb* PixelAt(QImage& image, QPoint point) {
  return reinterpret_cast<QRgb*>(image.scanLine(point.y())) + point.x();
}

std::int32_t ClampToInt(std::int64_t value) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(value, INT32_MIN / 4, INT32_MAX / 4));
}

}  // namespace

void ApplyPen(QPainter& painter, QRgb pixel, std::int32_t widthPx) {
  QPen pen{QColor::fromRgb(pixel)};
  pen.setStyle(Qt::SolidLine);
  if (IsOnePixelPen(widthPx)) {
    pen.setWidth(1);
    pen.setCapStyle(Qt::FlatCap);
  } else {
    pen.setWidth(widthPx);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  painter.setPen(pen);
}

void RenderLine(QPainter& painter, QImage& image, const QRect& clip, std::int32_t widthPx,
                QPoint from, QPoint to, QRgb penPixel) {
  if (!IsOnePixelPen(widthPx)) {
    painter.drawLine(from, to);
    return;
  }
  const QRect writable = clip & image.rect();
  const bool endWritable = writable.contains(to);
  const QRgb endBefore = endWritable ? *PixelAt(image, to) : 0;
  painter.drawLine(from, to);
  if (from != to && writable.contains(from)) *PixelAt(image, from) = penPixel;
  if (endWritable) *PixelAt(image, to) = endBefore;
}

void RenderEllipse(QPainter& painter, const QRect& box) {
  painter.drawEllipse(QRectF(box.x() + 0.5, box.y() + 0.5, box.width() - 1.0, box.height() - 1.0));
}

QRect LineReach(QPoint from, QPoint to, std::int32_t widthPx) {
  const std::int64_t margin = std::max<std::int64_t>(widthPx, 1) / 2 + 2;
  const std::int64_t left = std::min(from.x(), to.x()) - margin;
  const std::int64_t top = std::min(from.y(), to.y()) - margin;
  const std::int64_t right = std::max(from.x(), to.x()) + margin;
  const std::int64_t bottom = std::max(from.y(), to.y()) + margin;
  return QRect(QPoint(ClampToInt(left), ClampToInt(top)),
               QPoint(ClampToInt(right), ClampToInt(bottom)));
}

QRect EllipseReach(const QRect& box, std::int32_t widthPx) {
  const std::int32_t margin = static_cast<std::int32_t>(
      std::min<std::int64_t>(std::max<std::int64_t>(widthPx, 1) / 2 + 2, INT32_MAX / 4));
  return box.adjusted(-margin, -margin, margin, margin);
}

QRect NormalisedRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int32_t left = ClampToInt(std::min(x1, x2));
  const std::int32_t top = ClampToInt(std::min(y1, y2));
  const std::int32_t right = ClampToInt(std::max(x1, x2));
  const std::int32_t bottom = ClampToInt(std::max(y1, y2));
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace ppm
