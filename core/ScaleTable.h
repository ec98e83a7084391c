#pragma once
// The PPM scale law: level index (quasi-peak div calibration divisor) to needle position 0-255.

#include <array>
#include <cstdint>

#include "core/Calibration.h"
#include "core/ScaleMarks.h"

namespace ppm {

inline constexpr std::int32_t ScaleTableLastIndex = ScaleMarks.back().LevelIndex;

struct ScaleTable {
  // Needle position for each level index; all 0 until the first BuildScaleTable.
  std::array<std::int32_t, ScaleTableLastIndex + 1> Entries{};
};

// Fills indices i0..i1 from a running double-precision sum, rounded ties-to-even.
void FillScaleSegment(ScaleTable& table, std::int32_t i0, std::int32_t i1, std::int32_t p0,
                      std::int32_t p1);

// The eight segments between the nine scale marks, in order.
void BuildScaleTable(ScaleTable& table);

// peak div divisor, limited to the last index.
std::int32_t LevelIndex(std::int32_t peak, CalibrationDivisor divisor);

// The scale law read backwards: the level index a needle at position shows, by straight
// interpolation within the segment between the two marks around it (not the table's rounded
// steps). Positions outside 0-255 are limited to it.
double ScaleIndexAt(std::int32_t position);

}  // namespace ppm
