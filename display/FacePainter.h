#pragma once
// The static face: black field, warning zones, ticks, labels and the bevel frame of both dials,
// drawn for any face. The BBC's face, the meter's own, is drawn when none is named.

#include <cstdint>
#include <span>

#include "core/Face.h"
#include "core/Faces.h"
#include "core/ScaleTable.h"
#include "display/MeterCanvas.h"
#include "display/MeterGeometry.h"
#include "display/TickLines.h"

namespace ppm {

// The needle tips as last drawn; the next needle drawing erases from them.
struct NeedleTips {
  Point PrevTipA{};  // left needle
  Point PrevTipB{};  // right needle
};

// A full repaint: face, reset of the remembered tips, and the scale table built. windowWidth and
// windowHeight are the window's outer size, which the black fill covers.
void PaintFace(MeterCanvas& canvas, const MeterGeometry& geometry, NeedleTips& tips,
               ScaleTable& table, std::int32_t windowWidth, std::int32_t windowHeight,
               const Face& face = BbcFace());
// Every tick of both dials. The needle drawing draws them again over what its erasing cut.
void DrawTicks(MeterCanvas& canvas, const MeterGeometry& geometry, const Face& face = BbcFace());
// The same ticks, worked out before (TickLines.h).
void DrawTicks(MeterCanvas& canvas, const MeterGeometry& geometry, std::span<const TickLine> ticks);
// One full-length white tick at scale degrees d on both dials.
void DrawTick(MeterCanvas& canvas, const MeterGeometry& geometry, long double d);
// The labels of one dial about the pivot (cx, cy).
void DrawNumbers(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t cx,
                 std::int32_t cy, const Face& face = BbcFace());
void DrawBevel(MeterCanvas& canvas, const MeterGeometry& geometry);
// Both dials' labels, then the bevel: what a confirmed settings dialog redraws over whatever its
// closing left on the face. The zones are left alone: this redraw keeps the pen as it finds it
// (the next needle drawing erases with its width), and nothing but a repaint draws over them.
void RedrawNumeralsAndBevel(MeterCanvas& canvas, const MeterGeometry& geometry,
                            const Face& face = BbcFace());

}  // namespace ppm
