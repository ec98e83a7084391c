// The correlation meter drawn by the Qt canvas in its band, at meter sizes 300, 600 and 800 and at
// twice the pixels: the bar runs from the 0 mark to the figure's column, green at or above 0 and
// in the warning colour below; the amber mark stands at the lowest figure; an undefined figure
// draws no bar but the dash over the middle; the half of the scale below 0 is tinted; the labels
// "-1" and "+1" show whole; nothing is drawn outside the band. And what it draws again: nothing
// while the picture stands, nothing before 40 ms of recorded time have passed, everything after a
// click's reset.
#include <gtest/gtest.h>

#include <QImage>
#include <optional>
#include <ostream>

#include "display/Colours.h"
#include "display/CorrelationPanel.h"
#include "display/SurfaceLayout.h"
#include "display/qt/QtMeterCanvas.h"
#include "tests/support/RecordingCanvas.h"

namespace ppm {
namespace {

QRgb Rgb(Colour colour) {
  return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// The band below the label strip at a meter size and ratio, on a surface with room above it for
// the dials (filled grey, so that anything drawn outside the band shows).
struct Band {
  static SurfacePlan PlanFor(std::int32_t size, std::int32_t ratio) {
    SurfaceFacts facts;
    ScaleGeometry(facts.Window, size);
    facts.Ratio = ratio;
    facts.BandHeights = {PlanCorrelationRow(size).HeightPx};
    return PlanSurface(facts);
  }

  Band(std::int32_t size, std::int32_t ratio)
      : Plan(PlanFor(size, ratio)),
        Image(Plan.SurfaceWidth, Plan.SurfaceHeight, QImage::Format_RGB32),
        Canvas(Image, QtMeterCanvas::Drawing::Cached) {
    Image.fill(QColor(90, 90, 90));
    Panel.SetShown(true);
    const PanelBand& band = Plan.Bands.at(0);
    Panel.LayOut(Plan, &band);
    Area = QRect(QPoint(band.Area.Left, band.Area.Top),
                 QPoint(band.Area.Right - 1, band.Area.Bottom - 1));
  }

  void Show(std::optional<double> figure, std::optional<double> lowest) {
    Panel.SetFigures(figure, lowest, 1.0);
    Panel.Draw(Canvas);
  }
  // The columns within the track's rows where a colour is.
  std::vector<int> ColumnsOf(Colour colour) const {
    const CorrelationLayout& where = Panel.Where();
    const int row = (where.Track.Top + where.Track.Bottom) / 2;
    std::vector<int> columns;
    for (int x = where.Track.Left; x < where.Track.Right; ++x) {
      if (Image.pixel(x, row) == Rgb(colour)) columns.push_back(x);
    }
    return columns;
  }
  int Count(Colour colour, const QRect& rect) const {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = rect.left(); x <= rect.right(); ++x) count += Image.pixel(x, y) == Rgb(colour);
    }
    return count;
  }
  bool UntouchedOutside() const {
    for (int y = 0; y < Image.height(); ++y) {
      for (int x = 0; x < Image.width(); ++x) {
        if (!Area.contains(x, y) && Image.pixel(x, y) != qRgb(90, 90, 90)) return false;
      }
    }
    return true;
  }

  SurfacePlan Plan;
  QImage Image;
  QtMeterCanvas Canvas;
  CorrelationPanel Panel;
  QRect Area;
};

struct Size {
  std::int32_t Meter;
  std::int32_t Ratio;
};
void PrintTo(const Size& s, std::ostream* out) { *out << s.Meter << " px at " << s.Ratio; }

class CorrelationPixels : public testing::TestWithParam<Size> {};

TEST_P(CorrelationPixels, TheBarRunsFromZeroToTheFigureInItsColour) {
  Band band(GetParam().Meter, GetParam().Ratio);
  band.Show(1.0, std::nullopt);
  const CorrelationLayout& where = band.Panel.Where();
  const int centre = where.Column(0.0);
  std::vector<int> green = band.ColumnsOf(LoudnessOnTargetColour);
  ASSERT_FALSE(green.empty());
  // The marks (a sixth of the track's height wide) stand over the bar's ends.
  EXPECT_LE(green.front(), centre + 4 * GetParam().Ratio);
  EXPECT_GE(green.back(), where.Column(1.0) - 2 * GetParam().Ratio) << "to the +1 end";
  EXPECT_TRUE(band.ColumnsOf(WarningColour).empty());
  EXPECT_TRUE(band.UntouchedOutside());

  band.Show(-1.0, -1.0);
  EXPECT_TRUE(band.ColumnsOf(LoudnessOnTargetColour).empty());
  const std::vector<int> red = band.ColumnsOf(WarningColour);
  ASSERT_FALSE(red.empty());
  EXPECT_LE(red.front(), where.Column(-1.0) + 4 * GetParam().Ratio) << "from the -1 end";
  EXPECT_GE(red.back(), centre - 2);

  // Half a scale below 0: the bar ends at -0.5's mark; the lowest figure's amber at -0.8.
  band.Show(-0.5, -0.8);
  const std::vector<int> half = band.ColumnsOf(WarningColour);
  ASSERT_FALSE(half.empty());
  EXPECT_NEAR(half.front(), where.Column(-0.5), 1 + GetParam().Ratio);
  const std::vector<int> amber = band.ColumnsOf(0x00B0FF);
  ASSERT_FALSE(amber.empty());
  EXPECT_NEAR(amber.front(), where.Column(-0.8), 1);
  EXPECT_TRUE(band.UntouchedOutside());
}

TEST_P(CorrelationPixels, AnUndefinedFigureShowsTheDashAndTheTintedScale) {
  Band band(GetParam().Meter, GetParam().Ratio);
  band.Show(std::nullopt, std::nullopt);
  EXPECT_TRUE(band.ColumnsOf(LoudnessOnTargetColour).empty());
  EXPECT_TRUE(band.ColumnsOf(WarningColour).empty());
  const CorrelationLayout& where = band.Panel.Where();
  const int centre = where.Column(0.0);
  const int h = where.Track.Bottom - where.Track.Top;
  EXPECT_GT(band.Count(ReadoutColour, QRect(centre - 2 * h, band.Area.top(), 4 * h, band.Area.height())), 0)
      << "the dash";
  // The scale's half below 0 in the tinted warning colour, the labels at both ends.
  EXPECT_GT(band.Count(0x161660, QRect(where.Column(-0.75) - 1, where.Track.Top, 3, h)), 0);
  EXPECT_GT(band.Count(ReadoutColour, QRect(band.Area.left(), band.Area.top(),
                                            where.Track.Left - band.Area.left(), band.Area.height())),
            0)
      << "-1";
  EXPECT_GT(band.Count(ReadoutColour, QRect(where.Track.Right, band.Area.top(),
                                            band.Area.right() - where.Track.Right, band.Area.height())),
            0)
      << "+1";
  EXPECT_TRUE(band.UntouchedOutside());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CorrelationPixels,
                         testing::Values(Size{300, 1}, Size{600, 1}, Size{800, 1}, Size{300, 2},
                                         Size{600, 2}),
                         [](const testing::TestParamInfo<Size>& info) {
                           return std::to_string(info.param.Meter) + "At" +
                                  std::to_string(info.param.Ratio);
                         });

// Redrawn only when the picture moves by a pixel, and no more than every 40 ms of recorded time;
// a forgotten picture (the reset a click makes) at once.
TEST(CorrelationRedraw, OnlyWhenItMovesAndNoMoreThan25TimesASecond) {
  test::RecordingCanvas canvas;
  CorrelationPanel panel;
  panel.SetShown(true);
  SurfaceFacts facts;
  ScaleGeometry(facts.Window, 462);
  facts.BandHeights = {panel.BandHeight(462)};
  const SurfacePlan plan = PlanSurface(facts);
  panel.LayOut(plan, &plan.Bands.at(0));
  panel.SetFigures(0.5, 0.2, 0.0125);
  panel.Draw(canvas);
  ASSERT_FALSE(canvas.Drawings().empty()) << "the first drawing is whole";
  const auto drawsAfter = [&](std::optional<double> figure, double seconds) {
    canvas.Log.clear();
    panel.SetFigures(figure, 0.2, seconds);
    panel.Draw(canvas);
    return !canvas.Drawings().empty();
  };
  EXPECT_FALSE(drawsAfter(0.5, 1.0)) << "the same figure";
  EXPECT_FALSE(drawsAfter(0.5001, 1.0)) << "within the same column";
  EXPECT_TRUE(drawsAfter(0.1, 0.0125)) << "moved, over a second since the last drawing";
  EXPECT_FALSE(drawsAfter(0.9, 0.0125)) << "moved, 12.5 ms after the last drawing";
  EXPECT_TRUE(drawsAfter(0.9, 0.03)) << "42.5 ms after it";
  EXPECT_TRUE(drawsAfter(std::nullopt, 0.05)) << "the figure became undefined";
  panel.Forget();
  EXPECT_TRUE(drawsAfter(std::nullopt, 0.0)) << "forgotten: at once";
  panel.SetShown(false);
  EXPECT_FALSE(drawsAfter(0.1, 1.0)) << "hidden";
  EXPECT_EQ(panel.BandHeight(462), 0);
}

}  // namespace
}  // namespace ppm
