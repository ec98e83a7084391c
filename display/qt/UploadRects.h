#pragma once
// The few rectangles a present sends to the screen, gathered around the rectangles whose pixels
// changed. Every rectangle sent is one image upload to the display server, with a cost of its own
// that some thousand pixels more in one upload do not reach: a needle's sweep is a few dozen thin
// bands, and the moving parts of a redraw (both needles, a picture, a readout) are a few areas.

#include <QRect>
#include <span>
#include <vector>

namespace ppm {

// Pixels that one upload more costs about as much as: two areas closer than this go as one.
inline constexpr long long UploadWorthPx = 1024;

// Fills boxes (emptied first; its storage is reused) with rectangles that together cover every
// changed rectangle, in as few as the saving allows: areas that lie close are one rectangle, and
// further ones are joined, the cheapest join first, until their region holds at most maxRects
// rectangles. A join never makes a rectangle reach into one of keepOut (the controls drawn over
// the surface, where a present goes through the window's repaint) that neither part reached into
// already; where only such joins are left, the region keeps more rectangles.
void GatherUploads(std::span<const QRect> changed, std::span<const QRect> keepOut, int maxRects,
                   std::vector<QRect>& boxes);

}  // namespace ppm
