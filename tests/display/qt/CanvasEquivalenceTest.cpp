#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "tests/display/qt/MeterSurface.h"

namespace ppm {
namespace {

using test::MeterSurface;
using Drawing = QtMeterCanvas::Drawing;

// The first pixel where two surfaces differ, as text; empty when every pixel is equal.
std::string FirstDifference(const QImage& a, const QImage& b) {
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), a.bytesPerLine()) == 0) continue;
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return std::to_string(x) + "," + std::to_string(y) + ": cached " +
               std::to_string(a.pixel(x, y)) + " plain " + std::to_string(b.pixel(x, y));
      }
    }
  }
  return {};
}

// The cached canvas against plain QPainter drawing, through the meter's real routines in the
// orders the window and the metering cycle use them: needles before the first repaint, repaints,
// lamps in all three actions, settings confirmations, needles that jump and that fall back.
class CanvasEquivalenceTest : public testing::TestWithParam<std::int32_t> {};

TEST_P(CanvasEquivalenceTest, EveryPixelEqualToPlainDrawingOverRandomCycles) {
  MeterSurface cached(GetParam(), Drawing::Cached);
  MeterSurface plain(GetParam(), Drawing::Plain);
  std::mt19937 random(static_cast<std::uint32_t>(GetParam()));
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::int32_t> position(0, 255);
  std::int32_t needleA = 0;
  std::int32_t needleB = 0;
  constexpr int Cycles = 2500;
  for (int cycle = 0; cycle < Cycles; ++cycle) {
    // Repaints come now and then; the first cycles run before any repaint.
    if (cycle >= 5 && percent(random) < 2) {
      cached.Paint();
      plain.Paint();
    }
    if (cycle >= 5 && percent(random) < 1) {
      cached.Confirm();
      plain.Confirm();
    }
    for (const bool left : {true, false}) {
      const int action = percent(random);
      if (action < 40) continue;  // Unchanged
      cached.Lamp(left, action < 55);
      plain.Lamp(left, action < 55);
    }
    // Mostly the ballistics' rise to a peak and fall by one; sometimes anywhere.
    for (std::int32_t* needle : {&needleA, &needleB}) {
      const int move = percent(random);
      if (move < 15) {
        *needle = position(random);
      } else if (move < 90) {
        *needle = std::max(*needle - 1, 1);
      }
    }
    cached.Needles(needleA, needleB);
    plain.Needles(needleA, needleB);
    cached.Canvas.TakeDrawnRegion();
    plain.Canvas.TakeDrawnRegion();
    const std::string difference = FirstDifference(cached.Image, plain.Image);
    ASSERT_TRUE(difference.empty()) << "cycle " << cycle << " at " << difference;
  }
}

INSTANTIATE_TEST_SUITE_P(MeterSizes, CanvasEquivalenceTest,
                         testing::Values(100, 154, 420, 462, 600, 800));

}  // namespace
}  // namespace ppm
