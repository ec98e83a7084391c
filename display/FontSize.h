#pragma once
// The point sizes of the meter's fonts as pixel heights: the face was designed on a 96 dpi screen,
// where a point is 96 / 72 pixels.

#include <algorithm>
#include <cstdint>

namespace ppm {

// points * 96 / 72, rounded (a third never ends in an exact half), kept within 1 to 2048 pixels so
// that a meter scaled far beyond any screen still gets a font the toolkit can make.
constexpr std::int32_t FontPixelSize(std::int32_t points) {
  const std::int64_t pixels = (std::int64_t{points} * 4 + 1) / 3;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(pixels, 1, 2048));
}

}  // namespace ppm
