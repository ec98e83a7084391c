#pragma once
// Where a named meter opens at its first start when other meters are on the screen: beside them,
// not on them. The meters form a row: the new one goes to the right of the right-most meter; where
// the screen ends, it starts a new row below the meters, under the left-most one; where neither
// fits, it opens where it would have opened anyway.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ppm {

// The gap between two meters side by side, in logical pixels.
inline constexpr int MeterGapPx = 8;

// size: the new meter's outer size; meters: the outer rectangles of the meters on the screen;
// screenAreas: each screen's available area; otherwise: where the meter opens when nothing fits
// (or no meter is there). A place fits when it lies wholly inside one screen area; it never
// overlaps a meter, since every meter lies left of the right-most one's right edge and above the
// lowest one's bottom.
QPoint BesideMeters(QSize size, const QList<QRect>& meters, const QList<QRect>& screenAreas,
                    QPoint otherwise);

}  // namespace ppm
