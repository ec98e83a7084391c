#include "app/SideBySide.h"

#include <algorithm>

namespace ppm {
namespace {

bool OnAScreen(const QRect& place, const QList<QRect>& screenAreas) {
  return std::any_of(screenAreas.begin(), screenAreas.end(),
                     [&place](const QRect& area) { return area.contains(place); });
}

}  // namespace

QPoint BesideMeters(QSize size, const QList<QRect>& meters, const QList<QRect>& screenAreas,
                    QPoint otherwise) {
  if (meters.isEmpty() || size.isEmpty()) return otherwise;
  const auto byRight = [](const QRect& a, const QRect& b) { return a.right() < b.right(); };
  const QRect rightMost = *std::max_element(meters.begin(), meters.end(), byRight);
  const QRect right(QPoint(rightMost.right() + 1 + MeterGapPx, rightMost.top()), size);
  if (OnAScreen(right, screenAreas)) return right.topLeft();

  const auto byLeft = [](const QRect& a, const QRect& b) { return a.left() < b.left(); };
  const auto byBottom = [](const QRect& a, const QRect& b) { return a.bottom() < b.bottom(); };
  const int left = std::min_element(meters.begin(), meters.end(), byLeft)->left();
  const int bottom = std::max_element(meters.begin(), meters.end(), byBottom)->bottom();
  const QRect below(QPoint(left, bottom + 1 + MeterGapPx), size);
  if (OnAScreen(below, screenAreas)) return below.topLeft();
  return otherwise;
}

}  // namespace ppm
