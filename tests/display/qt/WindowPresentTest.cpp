// The surface onto its window: which logical window pixels show a part of the surface, at the
// screen's own scale and at a ratio, and the surface drawn by a paint event, by its pixels.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "display/qt/WindowPresent.h"

namespace ppm {
namespace {

struct RegionCase {
  const char* Name;
  qreal Ratio;
  QRect Surface;   // a rectangle of the surface, device pixels
  QRect Expected;  // the window's logical pixels that show it
};

std::ostream& operator<<(std::ostream& os, const RegionCase& c) { return os << c.Name; }

class WindowRegion : public ::testing::TestWithParam<RegionCase> {};

TEST_P(WindowRegion, IsTheLogicalPixelsThatCoverTheSurfaceRectangleInTheClientArea) {
  const RegionCase& c = GetParam();
  const QImage surface(400, 200, QImage::Format_RGB32);
  const SurfaceOnWindow shown{surface, QRect(2, 2, 200, 100), c.Ratio};
  EXPECT_EQ(WindowRegionOf(shown, QRegion(c.Surface)), QRegion(c.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowRegion,
    ::testing::Values(
        // At the screen's own scale a surface pixel is a window pixel, moved by the margin.
        RegionCase{"OwnScale", 1.0, QRect(10, 20, 5, 3), QRect(12, 22, 5, 3)},
        // At twice the scale an even rectangle halves; an odd edge takes the whole covering pixel.
        RegionCase{"TwiceEven", 2.0, QRect(10, 20, 4, 6), QRect(7, 12, 2, 3)},
        RegionCase{"TwiceOdd", 2.0, QRect(11, 21, 3, 1), QRect(7, 12, 2, 1)},
        RegionCase{"OneAndAHalf", 1.5, QRect(3, 0, 3, 3), QRect(4, 2, 2, 2)}),
    [](const auto& info) { return std::string(info.param.Name); });

// A paint event's region that reaches into the margin draws only the client's part, at a ratio
// each logical pixel takes its device pixels.
TEST(PaintSurface, DrawsTheClientPartOfTheRegionFromTheSurface) {
  for (const qreal ratio : {1.0, 2.0}) {
    QImage surface(static_cast<int>(20 * ratio), static_cast<int>(10 * ratio), QImage::Format_RGB32);
    surface.fill(Qt::red);
    QImage window(24, 14, QImage::Format_RGB32);
    window.fill(Qt::blue);
    {
      QPainter painter(&window);
      PaintSurface(painter, SurfaceOnWindow{surface, QRect(2, 2, 20, 10), ratio}, QRegion(0, 0, 24, 6));
    }
    EXPECT_EQ(window.pixel(1, 1), qRgb(0, 0, 255)) << "the margin was drawn over, ratio " << ratio;
    EXPECT_EQ(window.pixel(2, 2), qRgb(255, 0, 0)) << "ratio " << ratio;
    EXPECT_EQ(window.pixel(21, 5), qRgb(255, 0, 0)) << "ratio " << ratio;
    EXPECT_EQ(window.pixel(10, 6), qRgb(0, 0, 255)) << "drawn outside the region, ratio " << ratio;
  }
}

}  // namespace
}  // namespace ppm
