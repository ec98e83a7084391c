#pragma once
// The program's small picture: a 32 x 32 needle dial, shown in the settings dialog.

#include <QPixmap>

namespace ppm {

QPixmap DialogIcon();

}  // namespace ppm
