#include "app/DialogIcon.h"

#include <QPainter>

namespace ppm {

QPixmap DialogIcon() {
  constexpr int SidePx = 32;
  QPixmap icon(SidePx, SidePx);
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setRenderHint(QPainter::Antialiasing);
  // A black case with a cream face, the PPM look in miniature.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(24, 24, 24));
  painter.drawRoundedRect(QRectF(0.5, 3.5, 31, 25), 3, 3);
  painter.setBrush(QColor(250, 244, 220));
  painter.drawRoundedRect(QRectF(3, 6, 26, 20), 2, 2);
  // Scale arc and four ticks around a pivot near the bottom.
  const QPointF pivot(16, 27);
  painter.setPen(QPen(QColor(20, 20, 20), 1.2));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(pivot.x() - 16, pivot.y() - 16, 32, 32), 45 * 16, 90 * 16);
  for (const double angleDeg : {-40.0, -13.0, 13.0, 40.0}) {
    painter.save();
    painter.translate(pivot);
    painter.rotate(angleDeg);
    painter.drawLine(QPointF(0, -16), QPointF(0, -13));
    painter.restore();
  }
  // The needle, a little past mark 4.
  painter.setPen(QPen(QColor(200, 30, 30), 1.6, Qt::SolidLine, Qt::RoundCap));
  painter.save();
  painter.translate(pivot);
  painter.rotate(8);
  painter.drawLine(QPointF(0, 0), QPointF(0, -17));
  painter.restore();
  return icon;
}

}  // namespace ppm
