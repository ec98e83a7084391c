#pragma once
// The union of a few dozen rectangles as a QRegion, built in one pass. Adding them to a QRegion
// one by one costs far more than the drawing they describe, about 80 times a second.

#include <span>

#include <QRect>
#include <QRegion>

namespace ppm {

QRegion UnionOf(std::span<const QRect> rects);

}  // namespace ppm
