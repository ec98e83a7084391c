// The surface's layout from the meter's size: the window's and the surface's heights with and
// without bands below the label strip, and where the bands and the readouts' foot stand, in the
// screen's own pixels and where clicks land, at the design width (a 462-pixel meter: the window 210
// pixels tall with its label strip, 164 without, a 2-pixel border; the loudness strip's band 18
// rows).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "display/SurfaceLayout.h"

namespace ppm {
namespace {

constexpr std::int32_t StripRows = 18;

// What a plan says of the window, the surface, the first band and the readouts.
struct Figures {
  std::int32_t WindowHeight;
  std::int32_t SurfaceWidth;
  std::int32_t SurfaceHeight;
  SurfaceRect Band;       // device pixels; empty without one
  SurfaceRect ClickBand;  // logical
  std::int32_t ReadoutFoot;
  friend bool operator==(const Figures&, const Figures&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Figures& f) {
    return out << "window " << f.WindowHeight << ", surface " << f.SurfaceWidth << "x"
               << f.SurfaceHeight << ", band rows " << f.Band.Top << "-" << f.Band.Bottom
               << " to column " << f.Band.Right << ", clicks " << f.ClickBand.Top << "-"
               << f.ClickBand.Bottom << ", readouts' foot " << f.ReadoutFoot;
  }
};

struct PlanCase {
  const char* Name;
  double Ratio;
  bool LabelStrip;
  bool LoudnessStrip;
  Figures Expected;
};

SurfaceFacts AtTheDesignWidth() {
  SurfaceFacts facts;
  ScaleGeometry(facts.Window, DesignWidth);
  facts.ControlsFoot = 190;  // the controls end above the client area's foot
  return facts;
}

class SurfacePlanAtTheDesignWidth : public testing::TestWithParam<PlanCase> {};

TEST_P(SurfacePlanAtTheDesignWidth, PutsTheBandBelowTheLabelStripOrBelowTheFrame) {
  const PlanCase& c = GetParam();
  SurfaceFacts facts = AtTheDesignWidth();
  facts.Ratio = c.Ratio;
  facts.LabelStripShown = c.LabelStrip;
  if (c.LoudnessStrip) facts.BandHeights = {StripRows};
  const SurfacePlan plan = PlanSurface(facts);
  ASSERT_EQ(plan.Bands.size(), facts.BandHeights.size());
  const PanelBand band = plan.Bands.empty() ? PanelBand{} : plan.Bands[0];
  EXPECT_EQ((Figures{plan.WindowHeight, plan.SurfaceWidth, plan.SurfaceHeight, band.Area,
                     band.ClickArea, plan.ReadoutFoot}),
            c.Expected);
  EXPECT_EQ(plan.ClickReadoutFoot, 206);
  EXPECT_EQ(plan.ClickLayout.PivotY, facts.Window.PivotY);
  if (!plan.Bands.empty()) {
    EXPECT_EQ(band.Ratio, c.Ratio);
    EXPECT_EQ(band.MeterWidth, DesignWidth);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SurfacePlanAtTheDesignWidth,
    testing::Values(
        PlanCase{"Full", 1.0, true, false, {210, 458, 206, {}, {}, 206}},
        PlanCase{"Compact", 1.0, false, false, {164, 458, 206, {}, {}, 206}},
        PlanCase{"FullWithStrip", 1.0, true, true,
                 {228, 458, 224, {0, 206, 458, 224}, {0, 206, 458, 224}, 206}},
        // The compact window's band lies above the full one's: the surface keeps the full height.
        PlanCase{"CompactWithStrip", 1.0, false, true,
                 {182, 458, 224, {0, 160, 458, 178}, {0, 160, 458, 178}, 206}},
        // Twice the pixels on the surface; clicks land where they did.
        PlanCase{"FullWithStripTwice", 2.0, true, true,
                 {228, 916, 448, {0, 412, 916, 448}, {0, 206, 458, 224}, 412}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return info.param.Name; });

TEST(SurfacePlanTest, ControlsBelowTheClientAreaLengthenTheLabelStrip) {
  SurfaceFacts facts = AtTheDesignWidth();
  facts.ControlsFoot = 215;
  facts.BandHeights = {StripRows};
  const SurfacePlan plan = PlanSurface(facts);
  EXPECT_EQ(plan.Bands.at(0).Area.Top, 215);
  EXPECT_EQ(plan.WindowHeight, 215 + 18 + 4);
  EXPECT_EQ(plan.ReadoutFoot, 206) << "the readouts end where the client area does";
}

// Bands stand one under the other in the order asked, the window grows by all of them, and at a
// fractional ratio each band begins on the row where the one above it ends: no row between them
// belongs to none, none to two.
TEST(SurfacePlanTest, BandsStackWithoutGapOrOverlapAtEveryRatio) {
  for (const double ratio : {1.0, 1.25, 1.5, 2.0}) {
    for (const bool labelStrip : {true, false}) {
      SurfaceFacts facts = AtTheDesignWidth();
      facts.Ratio = ratio;
      facts.LabelStripShown = labelStrip;
      facts.BandHeights = {StripRows, 7, 33};
      const SurfacePlan plan = PlanSurface(facts);
      ASSERT_EQ(plan.Bands.size(), 3u);
      const std::int32_t top = labelStrip ? 206 : 160;
      EXPECT_EQ(plan.WindowHeight, top + 18 + 7 + 33 + 4) << ratio;
      EXPECT_EQ(plan.Bands[0].ClickArea.Top, top);
      for (std::size_t i = 1; i < plan.Bands.size(); ++i) {
        EXPECT_EQ(plan.Bands[i].ClickArea.Top, plan.Bands[i - 1].ClickArea.Bottom);
        EXPECT_EQ(plan.Bands[i].Area.Top, plan.Bands[i - 1].Area.Bottom) << ratio;
      }
      EXPECT_EQ(plan.Bands[2].ClickArea.Bottom - plan.Bands[2].ClickArea.Top, 33);
      EXPECT_LE(plan.Bands[2].Area.Bottom, plan.SurfaceHeight) << "the last band on the surface";
      EXPECT_EQ(plan.SurfaceHeight, DevicePixels(206 + 18 + 7 + 33, ratio));
    }
  }
}

}  // namespace
}  // namespace ppm
