#pragma once
// The static face: black field, ticks, numerals and the bevel frame of both dials.

#include <cstdint>

#include "core/ScaleTable.h"
#include "display/MeterCanvas.h"
#include "display/MeterGeometry.h"

namespace ppm {

// The needle tips as last drawn; the next needle drawing erases from them.
struct NeedleTips {
  Point PrevTipA{};  // left needle
  Point PrevTipB{};  // right needle
};

// A full repaint: face, reset of the remembered tips, and the scale table built. windowWidth and
// windowHeight are the window's outer size, which the black fill covers.
void PaintFace(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
               ScaleTable& table, std::int32_t windowWidth, std::int32_t windowHeight);
void DrawTicks(MeterCanvas& canvas, const MeterGeometry& geometry);
void DrawTick(MeterCanvas& canvas, const MeterGeometry& geometry, long double d);
void DrawNumbers(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t cx,
                 std::int32_t cy);
void DrawBevel(MeterCanvas& canvas, const MeterGeometry& geometry);
// Both dials' numerals, then the bevel: what a confirmed settings dialog redraws over whatever its
// closing left on the face.
void RedrawNumeralsAndBevel(MeterCanvas& canvas, const MeterGeometry& geometry);

}  // namespace ppm
