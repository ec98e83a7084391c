#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "display/qt/RectUnion.h"

namespace ppm {
namespace {

TEST(RectUnionTest, EqualsTheRegionOfEveryRectangleAddedInTurn) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(0, 60);
  std::uniform_int_distribution<int> size(0, 25);
  std::uniform_int_distribution<int> count(0, 30);
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<QRect> rects(static_cast<std::size_t>(count(random)));
    QRegion expected;
    for (QRect& rect : rects) {
      rect = QRect(coordinate(random), coordinate(random), size(random), size(random));
      expected += rect;
    }
    const QRegion actual = UnionOf(rects);
    ASSERT_EQ(actual, expected) << "trial " << trial;
    ASSERT_EQ(actual.rectCount(), expected.rectCount()) << "trial " << trial;
  }
}

TEST(RectUnionTest, TouchingAndNestedRectanglesJoin) {
  const std::vector<QRect> rects{QRect(0, 0, 10, 5), QRect(10, 0, 5, 5), QRect(2, 1, 3, 3),
                                 QRect(0, 5, 15, 5)};
  EXPECT_EQ(UnionOf(rects), QRegion(0, 0, 15, 10));
  EXPECT_EQ(UnionOf(rects).rectCount(), 1);
  EXPECT_TRUE(UnionOf({}).isEmpty());
}

}  // namespace
}  // namespace ppm
