#pragma once
// The static face: black field, ticks, numerals and the bevel frame of both dials.

#include <cstdint>

#include "core/ScaleTable.h"
#include "display/MeterCanvas.h"
#include "display/MeterGeometry.h"

namespace ppm {

inline constexpr Colour ColourBlack = 0x000000;
inline constexpr Colour ColourWhite = 0xFFFFFF;
inline constexpr Colour ColourBevelTop = 0x1A2020;
inline constexpr Colour ColourBevelSide = 0x292525;
inline constexpr Colour ColourBevelBottom = 0x433333;
inline constexpr Colour ColourLampLit = 0x0000FF;
inline constexpr Colour ColourLampDark = 0x000029;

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

}  // namespace ppm
