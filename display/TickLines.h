#pragma once
// Where the ticks of both dials stand for a layout and a face. The needle drawing draws every tick
// again for every buffer, and each tick's two ends cost a sine and a cosine each in extended
// precision: the dials keep them worked out, and work them out anew only when the layout or the
// face changes.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Face.h"
#include "display/Colours.h"
#include "display/MeterGeometry.h"

namespace ppm {

// One tick on the left dial, from its inner end to its tip; the right dial's stands PivotBOffset
// further right.
struct TickLine {
  Colour Ink = 0;
  Point From;
  Point Tip;
  friend bool operator==(const TickLine&, const TickLine&) = default;
};

// A tick in colour at scale degrees d, from inner (pixels from the pivot) to the ticks' outer end.
TickLine TickLineAt(const MeterGeometry& geometry, long double d, std::int32_t inner, Colour colour);
// Every mark's tick of the face, in the face's order. Allocates.
std::vector<TickLine> PlanTicks(const MeterGeometry& geometry, const Face& face);

class TickLines {
 public:
  // The face's ticks for this layout: the ones worked out before while neither changed.
  std::span<const TickLine> For(const MeterGeometry& geometry, const Face& face);

 private:
  const Face* PlannedFace = nullptr;
  // The layout's figures the ticks depend on, as they were worked out for.
  std::int32_t PivotAX = 0;
  std::int32_t PivotY = 0;
  std::int32_t TickInner = 0;
  std::int32_t TickLength = 0;
  std::vector<TickLine> Lines;
};

}  // namespace ppm
