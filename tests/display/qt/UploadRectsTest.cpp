// The rectangles a present uploads: every changed pixel inside them, few of them, and none
// reaching under a control that no changed part reaches under.
#include <gtest/gtest.h>

#include <QRegion>
#include <vector>

#include "display/qt/RectUnion.h"
#include "display/qt/UploadRects.h"

namespace ppm {
namespace {

struct GatherCase {
  const char* Name;
  std::vector<QRect> Changed;
  std::vector<QRect> KeepOut;
  std::vector<QRect> Expected;  // the region they make
};

std::ostream& operator<<(std::ostream& os, const GatherCase& c) { return os << c.Name; }

class GatherUploadsTest : public ::testing::TestWithParam<GatherCase> {};

TEST_P(GatherUploadsTest, CoversWhatChangedInTheRectanglesExpected) {
  const GatherCase& c = GetParam();
  std::vector<QRect> boxes;
  GatherUploads(c.Changed, c.KeepOut, 2, boxes);
  const QRegion region = UnionOf(boxes);
  EXPECT_EQ(region, UnionOf(c.Expected));
  EXPECT_TRUE(UnionOf(c.Changed).subtracted(region).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GatherUploadsTest,
    ::testing::Values(
        // A needle's sweep: thin bands one below the other, each a few pixels aside.
        GatherCase{"NeedleBands",
                   {QRect(100, 10, 6, 16), QRect(97, 26, 6, 16), QRect(94, 42, 6, 16)},
                   {},
                   {QRect(94, 10, 12, 48)}},
        // Two far areas stay two; a third joins the one it costs least to join.
        GatherCase{"TwoFarAreas", {QRect(0, 0, 10, 10), QRect(200, 200, 10, 10)}, {},
                   {QRect(0, 0, 10, 10), QRect(200, 200, 10, 10)}},
        GatherCase{"ThreeAreas",
                   {QRect(0, 0, 10, 10), QRect(200, 200, 10, 10), QRect(200, 100, 10, 10)},
                   {},
                   {QRect(0, 0, 10, 10), QRect(200, 100, 10, 110)}},
        // Two readouts either side of a label: no rectangle reaches under the label.
        GatherCase{"BesideAControl",
                   {QRect(0, 0, 40, 10), QRect(100, 0, 40, 10), QRect(0, 100, 140, 10)},
                   {QRect(60, 0, 20, 10)},
                   {QRect(0, 0, 40, 10), QRect(100, 0, 40, 10), QRect(0, 100, 140, 10)}},
        // Two needles beside each other, one longer: each keeps its columns, both take the rows
        // of the longer, one band of two rectangles rather than one across both dials.
        GatherCase{"NeedlesSideBySide", {QRect(140, 77, 30, 103), QRect(440, 76, 32, 110)}, {},
                   {QRect(140, 76, 30, 110), QRect(440, 76, 32, 110)}},
        // Levelled or joined, they would reach under a control above the shorter one: they stay
        // as they are, in three rectangles of the region, and nothing reaches under it.
        GatherCase{"LevellingUnderAControl",
                   {QRect(0, 50, 40, 50), QRect(300, 0, 40, 100)},
                   {QRect(0, 0, 40, 20)},
                   {QRect(0, 50, 40, 50), QRect(300, 0, 40, 100)}},
        // A changed part under a control: what joins it may reach there too.
        GatherCase{"UnderAControl", {QRect(0, 0, 40, 10), QRect(50, 0, 40, 10)},
                   {QRect(30, 0, 10, 10)}, {QRect(0, 0, 90, 10)}}),
    [](const auto& info) { return std::string(info.param.Name); });

// However many scattered rectangles changed, the region has at most the rectangles asked for
// where nothing is kept out (two or three), and holds every one of them.
TEST(GatherUploads, ScatteredRectanglesBecomeAtMostTheCountAskedFor) {
  std::vector<QRect> changed;
  unsigned seed = 12345;
  const auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
  };
  std::vector<QRect> boxes;
  for (const int most : {2, 3}) {
    for (int round = 0; round < 50; ++round) {
      changed.clear();
      const int count = 1 + next(40);
      for (int i = 0; i < count; ++i) changed.emplace_back(next(600), next(500), 1 + next(30), 1 + next(30));
      GatherUploads(changed, {}, most, boxes);
      const QRegion region = UnionOf(boxes);
      EXPECT_LE(region.rectCount(), most) << "round " << round;
      EXPECT_TRUE(UnionOf(changed).subtracted(region).isEmpty()) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace ppm
