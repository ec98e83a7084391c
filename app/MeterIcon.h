#pragma once
// The meter's icon: a small dial with its needle. This one drawing is the window's icon, the
// dialog's picture, and, exported at build time, the icon files a desktop installs.

#include <QIcon>
#include <QPixmap>

// The application id names the icon too.
#include "app/ApplicationId.h"

class QPainter;

namespace ppm {

// Draws the dial into a square of size x size units at the painter's origin, smoothed.
void DrawMeterIcon(QPainter& painter, double size);
// The dial at size x size pixels.
QPixmap MeterIconPixmap(int size);
// The application icon, at the sizes a desktop asks for.
QIcon MeterIcon();

}  // namespace ppm
