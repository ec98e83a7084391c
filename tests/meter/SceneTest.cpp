// The scene beside the dials: clicks go to the panel drawn last under them, and only to a panel
// that is there; every place it is given lies below the needles' clip; a drawing with nothing
// changed draws nothing. At the design width, the label strip hidden and the loudness strip shown,
// the strip takes rows 160 to 178 and the readouts' areas (52, 174)-(115, 206) and
// (366, 174)-(429, 206) reach into it.
#include <gtest/gtest.h>

#include "meter/LoudnessStrip.h"
#include "meter/Scene.h"
#include "tests/support/RecordingCanvas.h"

namespace ppm {
namespace {

const std::string Dash = "\xE2\x80\x93";

class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    ScaleGeometry(Geometry, DesignWidth);
    SurfaceFacts facts;
    facts.Window = Geometry;
    facts.LabelStripShown = false;
    Panels.Loudness.Attach(&Strip);
    facts.BandHeights = Panels.BandHeights(Geometry.MeterWidth);
    Plan = PlanSurface(facts);
    Panels.LayOut(Plan);
    Panels.Readouts.SetTexts(true, Dash, Dash);
  }

  MeterGeometry Geometry;
  SurfacePlan Plan;
  ScaleTable Table{};
  Scene Panels{Geometry, Table};
  LoudnessStrip Strip{SampleRate{48000}, -23, "."};
  test::RecordingCanvas Canvas;
};

TEST_F(SceneTest, AClickGoesToThePanelDrawnLastUnderIt) {
  const Panel* strip = &Panels.Loudness;
  const Panel* readouts = &Panels.Readouts;
  struct Case {
    const char* Where;
    std::int32_t X;
    std::int32_t Y;
    const Panel* Clicked;
  };
  for (const Case& c : {Case{"on the strip over a readout", 80, 176, strip},
                        Case{"on a readout below the strip", 80, 190, readouts},
                        Case{"on the right readout", 428, 205, readouts},
                        Case{"on the strip beside the readouts", 10, 160, strip},
                        Case{"on the dials", 200, 100, nullptr},
                        Case{"beside the readouts, below the strip", 200, 190, nullptr}}) {
    EXPECT_EQ(Panels.ClickAt(c.X, c.Y), c.Clicked) << c.Where;
  }
  Panels.Readouts.SetTexts(false, {}, {});
  EXPECT_EQ(Panels.ClickAt(80, 190), nullptr) << "hidden readouts take no click";
  Panels.Loudness.Attach(nullptr);
  EXPECT_EQ(Panels.ClickAt(10, 160), nullptr) << "no strip, no click on its place";
  EXPECT_EQ(Panels.ClickAt(80, 176), nullptr) << "nor on the readouts hidden there";
}

// Whatever the plan says, the strip stays below the needles' clip (row 142), which holds the
// lamps too.
TEST_F(SceneTest, EveryPlaceLiesBelowTheNeedlesClip) {
  SurfacePlan plan = Plan;
  plan.Bands.at(0).Area.Top = 100;
  plan.Bands.at(0).Area.Bottom = 120;
  Panels.LayOut(plan);
  EXPECT_EQ(Panels.Loudness.Where().Top, 142);
  EXPECT_EQ(Panels.Loudness.Where().Bottom, 142);
  Panels.DrawAnew(Canvas);
  for (const test::Recorded& op : Canvas.Drawings()) {
    EXPECT_GE(op.Args[1], 142) << "drawn in the needles' clip";
  }
}

TEST_F(SceneTest, ADrawingWithNothingChangedDrawsNothing) {
  Panels.DrawAnew(Canvas);
  ASSERT_FALSE(Canvas.Drawings().empty());
  EXPECT_EQ(Canvas.Drawings()[0].Args, (std::vector<std::int32_t>{0, 160, 458, 178}))
      << "the strip cleared; the readouts under it left alone";
  Canvas.Log.clear();
  Panels.Draw(Canvas);
  EXPECT_TRUE(Canvas.Log.empty());
  Panels.Readouts.SetTexts(true, Dash, Dash);
  Panels.Draw(Canvas);
  EXPECT_TRUE(Canvas.Drawings().empty()) << "the same texts, under the strip";
}

// The strip's band: the rows its form needs while it is shown and none while it is not; in a band
// at twice the ratio its font has twice the points (9 at the design width), its clicks the
// logical rows.
TEST(ScenePanelsTest, TheStripAsksForItsBandAndTakesItsFontFromTheRatio) {
  MeterGeometry window;
  ScaleGeometry(window, DesignWidth);
  MeterGeometry surface;
  ScaleGeometry(surface, 2 * DesignWidth);
  ScaleTable table{};
  Scene panels{surface, table};
  EXPECT_TRUE(panels.BandHeights(DesignWidth).empty()) << "no strip, no band";
  LoudnessStrip strip{SampleRate{48000}, -23, "."};
  panels.Loudness.Attach(&strip);
  SurfaceFacts facts;
  facts.Window = window;
  facts.Ratio = 2.0;
  facts.BandHeights = panels.BandHeights(DesignWidth);
  ASSERT_EQ(facts.BandHeights, std::vector<std::int32_t>{18});
  panels.LayOut(PlanSurface(facts));
  EXPECT_EQ(panels.Loudness.Where(),
            (LoudnessStripPlace{0, 412, 916, 448, 18, LoudnessStripForm::OneLine}));
  EXPECT_EQ(panels.Loudness.ClickWhere().Top, 206);
  EXPECT_EQ(panels.ClickAt(10, 210), &panels.Loudness);
  EXPECT_EQ(panels.ClickAt(10, 230), nullptr);
}

// A strip shown before the window has laid it out stands nowhere: it draws nothing, and draws
// what it owes once it has its band.
TEST_F(SceneTest, AStripWithoutABandWaitsForOne) {
  Panels.Readouts.SetTexts(false, {}, {});
  SurfacePlan bare = Plan;
  bare.Bands.clear();
  Panels.LayOut(bare);
  Panels.DrawAnew(Canvas);
  EXPECT_TRUE(Canvas.Drawings().empty());
  Panels.LayOut(Plan);
  Panels.Draw(Canvas);
  ASSERT_FALSE(Canvas.Drawings().empty());
  EXPECT_EQ(Canvas.Drawings()[0].Args, (std::vector<std::int32_t>{0, 160, 458, 178}));
}

// The goniometer's band comes after the loudness strip's, below the frame where the label strip is
// hidden (the strip rows 160 to 178, the goniometer 178 to 371); alone there it takes the
// readouts' rows, where they are neither drawn nor erased. Whatever the plan says, its square
// stays below the needles' clip (row 142).
TEST(SceneGoniometerTest, ItsBandFollowsTheStripsCoversTheReadoutsAndStaysBelowTheNeedlesClip) {
  MeterGeometry geometry;
  ScaleGeometry(geometry, DesignWidth);
  ScaleTable table{};
  Scene panels{geometry, table};
  LoudnessStrip strip{SampleRate{48000}, -23, "."};
  panels.Loudness.Attach(&strip);
  panels.Goniometer.SetShown(true);
  SurfaceFacts facts;
  facts.Window = geometry;
  facts.LabelStripShown = false;
  facts.BandHeights = panels.BandHeights(DesignWidth);
  ASSERT_EQ(facts.BandHeights, (std::vector<std::int32_t>{18, 193}));
  SurfacePlan plan = PlanSurface(facts);
  panels.LayOut(plan);
  EXPECT_EQ(panels.Goniometer.Takes(), (SurfaceRect{0, 178, 458, 371}));
  EXPECT_EQ(panels.ClickAt(229, 270), nullptr) << "a click on it is the window's";

  panels.Loudness.Attach(nullptr);
  facts.BandHeights = panels.BandHeights(DesignWidth);
  plan = PlanSurface(facts);
  panels.LayOut(plan);
  EXPECT_EQ(panels.Goniometer.Takes(), (SurfaceRect{0, 160, 458, 353}));
  panels.Readouts.SetTexts(true, Dash, Dash);
  test::RecordingCanvas canvas;
  panels.DrawAnew(canvas);
  for (const test::Recorded& op : canvas.Drawings()) {
    EXPECT_NE(op.Kind, test::Op::TextOut) << "a readout drawn on the goniometer";
  }

  plan.Bands.at(0).Area.Top = 100;
  plan.Bands.at(0).Area.Bottom = 293;
  panels.LayOut(plan);
  EXPECT_EQ(panels.Goniometer.Square().Top, 142);
  canvas.Log.clear();
  panels.DrawAnew(canvas);
  ASSERT_FALSE(canvas.Drawings().empty());
  for (const test::Recorded& op : canvas.Drawings()) {
    EXPECT_GE(op.Args[1], 142) << "drawn in the needles' clip";
  }
}

}  // namespace
}  // namespace ppm
