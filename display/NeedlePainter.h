#pragma once
// The moving parts: both needles, redrawn for every buffer over the face, and the two lamps.

#include <cstdint>
#include <span>

#include "display/FacePainter.h"
#include "display/MeterCanvas.h"
#include "display/MeterGeometry.h"

namespace ppm {

// dA and dB are the scale degrees of the left and right needle (position / 2.84).
// The ticks the erasing cut are face's, drawn again before the needles.
void DrawNeedles(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
                 long double dA, long double dB, const Face& face = BbcFace());
// The same with the face's ticks worked out before (TickLines.h): what the dials draw for every
// buffer.
void DrawNeedles(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
                 long double dA, long double dB, std::span<const TickLine> ticks);
void DrawLamp(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t x, bool lit);

}  // namespace ppm
