#pragma once
// The last step of a present: the meter's surface copied into the window's backing store.

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRegion>

namespace ppm {

// Copies region (in the painter's coordinates) from surface, whose top-left sits at surfaceOrigin,
// straight into the rows of the painter's target image. Qt's raster engine hands an image copy of
// more than a few rows to its thread pool, which wakes two more threads for every present; this
// copy is bit for bit the same. Answers false, having copied nothing, where the target is no plain
// 32-bit image at the window's own scale, or the region reaches outside either image: the caller
// then draws the image with the painter.
bool CopyIntoBackingImage(QPainter& painter, const QImage& surface, QPoint surfaceOrigin,
                          const QRegion& region);

// The same into target itself, region given in coordinates that targetOffset moves into the
// target's; false, having copied nothing, where the images or the region do not fit.
bool CopyIntoImage(QImage& target, QPoint targetOffset, const QImage& surface, QPoint surfaceOrigin,
                   const QRegion& region);

}  // namespace ppm
