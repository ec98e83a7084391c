#pragma once
// Where the meter window may open: at its stored position whenever any part of it is on a screen,
// since a window dragged partly off the screen is where its user left it; a window that no screen
// shows (a monitor unplugged, a hand-edited file) nobody could reach to fix, so it opens where a
// first start would, inside the primary screen.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace ppm {

// stored: the window's stored top-left; size: its outer size; screens: every screen's geometry;
// primaryArea: the primary screen's available area. firstStart: the top-left of a first start.
QPoint ReachablePosition(QPoint stored, QSize size, const QList<QRect>& screens,
                         const QRect& primaryArea, QPoint firstStart);

// The same for this program's screens.
QPoint ReachableStart(QPoint stored, QSize size);

// Each of this program's screens' available area (less its panels), in logical pixels.
QList<QRect> AvailableScreenAreas();

// The widest of this program's screens, in logical pixels; 0 when there is none.
int WidestScreenWidth();

}  // namespace ppm
