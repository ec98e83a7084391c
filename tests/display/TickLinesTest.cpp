// The ticks the dials keep worked out: the same ticks the face gives for the layout they are drawn
// on, worked out anew when the layout or the face changes (a stale tick would stand where the
// face, scaled or changed, no longer has one).
#include <gtest/gtest.h>

#include <vector>

#include "core/Faces.h"
#include "display/TickLines.h"

namespace ppm {
namespace {

std::vector<TickLine> Held(TickLines& ticks, const MeterGeometry& geometry, const Face& face) {
  const std::span<const TickLine> lines = ticks.For(geometry, face);
  return {lines.begin(), lines.end()};
}

TEST(TickLines, FollowTheLayoutAndTheFaceTheyAreAskedFor) {
  TickLines ticks;
  MeterGeometry geometry;
  for (const std::int32_t size : {300, 600, 100, 1920, 600}) {
    ScaleGeometry(geometry, size);
    for (const Face* face : AllFaces()) {
      EXPECT_EQ(Held(ticks, geometry, *face), PlanTicks(geometry, *face)) << size;
      // Asked again, unchanged: the same.
      EXPECT_EQ(Held(ticks, geometry, *face), PlanTicks(geometry, *face)) << size;
    }
  }
}

TEST(TickLines, EveryMarkOfTheFaceHasItsTickInItsInk) {
  MeterGeometry geometry;
  ScaleGeometry(geometry, 600);
  for (const Face* face : AllFaces()) {
    const std::vector<TickLine> lines = PlanTicks(geometry, *face);
    ASSERT_EQ(lines.size(), face->Marks.size());
    for (const TickLine& line : lines) {
      // Ticks point away from the pivot: the tip is further from it than the inner end.
      const auto distance = [&](const Point& p) {
        const double dx = p.X - geometry.PivotAX;
        const double dy = p.Y - geometry.PivotY;
        return dx * dx + dy * dy;
      };
      EXPECT_GT(distance(line.Tip), distance(line.From));
    }
  }
}

}  // namespace
}  // namespace ppm
