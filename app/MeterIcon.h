#pragma once
// The meter's icon: a small dial with its needle, drawn rather than shipped as a file.

#include <QIcon>
#include <QPixmap>

namespace ppm {

// The dial at size x size pixels.
QPixmap MeterIconPixmap(int size);
// The application icon, at the sizes a desktop asks for.
QIcon MeterIcon();

}  // namespace ppm
