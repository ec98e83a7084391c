#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdint>

#include "settings/Settings.h"

namespace ppm {
namespace {

// In 64 bits: a stored position may lie anywhere in the 32-bit range, where QRect's own edges
// would overflow.
bool Overlaps(QPoint topLeft, QSize size, const QRect& screen) {
  const std::int64_t left = topLeft.x();
  const std::int64_t top = topLeft.y();
  const std::int64_t right = left + size.width();   // exclusive
  const std::int64_t bottom = top + size.height();  // exclusive
  const std::int64_t screenRight = std::int64_t{screen.x()} + screen.width();
  const std::int64_t screenBottom = std::int64_t{screen.y()} + screen.height();
  return left < screenRight && screen.x() < right && top < screenBottom && screen.y() < bottom;
}

}  // namespace

QPoint ReachablePosition(QPoint stored, QSize size, const QList<QRect>& screens,
                         const QRect& primaryArea, QPoint firstStart) {
  for (const QRect& screen : screens) {
    if (Overlaps(stored, size, screen)) return stored;
  }
  if (primaryArea.isEmpty()) return firstStart;
  // The first start's place, moved only as far as it takes to lie inside the primary screen; a
  // window wider or taller than the screen keeps its left or top edge on the screen.
  const int left = std::max(primaryArea.left(),
                            std::min(firstStart.x(), primaryArea.right() + 1 - size.width()));
  const int top = std::max(primaryArea.top(),
                           std::min(firstStart.y(), primaryArea.bottom() + 1 - size.height()));
  return {left, top};
}

QPoint ReachableStart(QPoint stored, QSize size) {
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.push_back(screen->geometry());
  const QScreen* primary = QGuiApplication::primaryScreen();
  const Settings firstRun;
  return ReachablePosition(stored, size, screens,
                           primary != nullptr ? primary->availableGeometry() : QRect(),
                           QPoint(firstRun.StartLeft, firstRun.StartTop));
}

QList<QRect> AvailableScreenAreas() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
  return areas;
}

int WidestScreenWidth() {
  int widest = 0;
  for (const QScreen* screen : QGuiApplication::screens()) widest = std::max(widest, screen->geometry().width());
  return widest;
}

}  // namespace ppm
