#include "app/MeterIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace ppm {

void DrawMeterIcon(QPainter& painter, double size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Designed on a grid of 32 units.
  painter.scale(size / 32.0, size / 32.0);

  painter.setPen(QPen(QColor(51, 51, 67), 1.5));
  painter.setBrush(Qt::black);
  painter.drawRoundedRect(QRectF(1, 3, 30, 26), 4, 4);

  // Ticks and needle stay inside the face's frame.
  QPainterPath face;
  face.addRoundedRect(QRectF(1.75, 3.75, 28.5, 24.5), 3.25, 3.25);
  painter.setClipPath(face);

  // Ticks on an arc about a pivot below the face, like the meter's own dials.
  const QPointF pivot(16, 30);
  painter.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
  for (int tick = 0; tick < 7; ++tick) {
    const double angle = (-45.0 + tick * 15.0) * std::numbers::pi / 180.0;
    const QPointF direction(std::sin(angle), -std::cos(angle));
    painter.drawLine(pivot + direction * 17.0, pivot + direction * 21.5);
  }
  const double needleAngle = 20.0 * std::numbers::pi / 180.0;
  painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(pivot + QPointF(std::sin(needleAngle), -std::cos(needleAngle)) * 8.0,
                   pivot + QPointF(std::sin(needleAngle), -std::cos(needleAngle)) * 20.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 0, 0));
  painter.drawEllipse(QPointF(26, 8), 2.2, 2.2);
  painter.restore();
}

QPixmap MeterIconPixmap(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawMeterIcon(painter, size);
  return pixmap;
}

QIcon MeterIcon() {
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) icon.addPixmap(MeterIconPixmap(size));
  return icon;
}

}  // namespace ppm
