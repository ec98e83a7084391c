#pragma once
// The meter's colours, named by what they paint. Where one part must match another (a needle is
// erased in the face's colour, a numeral's box is the face), the one is defined as the other, so
// that changing the face cannot leave a trail of the old colour behind.

#include <cstdint>

namespace ppm {

// 0x00BBGGRR: the lowest byte is red.
using Colour = std::uint32_t;

// A colour as a picture's pixel (MeterCanvas::DrawPixels): 0x00RRGGBB, the lowest byte blue.
constexpr std::uint32_t RgbPixel(Colour colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

inline constexpr Colour FaceColour = 0x000000;          // the dials' field
inline constexpr Colour TickColour = 0xFFFFFF;
inline constexpr Colour NumeralColour = 0xFFFFFF;
inline constexpr Colour NumeralBoxColour = FaceColour;  // the opaque box behind each numeral
// The levels a programme should stay below: the warning zones, and the ticks and labels in them.
inline constexpr Colour WarningColour = 0x3030E0;       // 224, 48, 48
inline constexpr Colour NeedleColour = 0xFFFFFF;
inline constexpr Colour NeedleEraserColour = FaceColour;
inline constexpr Colour BevelOutlineColour = 0x000000;
inline constexpr Colour BevelTopColour = 0x1A2020;
inline constexpr Colour BevelSideColour = 0x292525;
inline constexpr Colour BevelBottomColour = 0x433333;
inline constexpr Colour LampOutlineColour = 0x000000;
inline constexpr Colour LampLitColour = 0x0000FF;
inline constexpr Colour LampDarkColour = 0x000029;
// The peak readouts in the label strip: a light grey, so that the white channel labels beside them
// stand out; on the face's own black, so that an erased readout leaves the strip as painted.
inline constexpr Colour ReadoutColour = 0xD0D0D0;
inline constexpr Colour ReadoutBoxColour = FaceColour;
// The loudness strip below the dials: its figures in the readouts' grey, on the face's black. The
// short-term loudness tells at a glance where the programme stands against the target: green within
// 1 LU of it, a warm orange-red above it (too loud), a cool blue below it (too quiet).
inline constexpr Colour LoudnessFigureColour = ReadoutColour;
inline constexpr Colour LoudnessBoxColour = FaceColour;
inline constexpr Colour LoudnessOnTargetColour = 0x60D040;     // 64, 208, 96
inline constexpr Colour LoudnessAboveTargetColour = 0x3060FF;  // 255, 96, 48
inline constexpr Colour LoudnessBelowTargetColour = 0xFFA060;  // 96, 160, 255
// The goniometer below the dials: its dots in a phosphor's green on the face's black, dimmer as
// they fade; under them its axes and its rings in greys that stay in the background, the clip ring
// (digital full scale) the brightest, the calibration level's ring between it and the axes.
inline constexpr Colour GoniometerFieldColour = FaceColour;
inline constexpr Colour GoniometerDotColour = 0x90FF70;        // 112, 255, 144
inline constexpr Colour GoniometerAxisColour = 0x383838;
inline constexpr Colour GoniometerReferenceColour = 0x505050;
inline constexpr Colour GoniometerClipColour = 0x707070;

}  // namespace ppm
