// What the meter window hands to the screen: only rows whose pixels changed, nothing when a
// drawing left the pixels as they were, and never more often than the refresh period.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdint>
#include <memory>
#include <vector>

#include "display/qt/SurfacePresenter.h"

namespace ppm {
namespace {

class SurfacePresenterTest : public ::testing::Test {
 protected:
  // The presenter's clock is the test's: it stands still unless a test moves it.
  void Make(int intervalMs) {
    Surface.fill(Qt::black);
    Presenter = std::make_unique<SurfacePresenter>(
        Surface, [this](const QRegion& region) { Presents.push_back(region); }, intervalMs,
        [this] { return NowMs; });
  }

  // Waits for the fallback timer (twice the interval, on the real clock) at most waitMs.
  bool FallbackPresents(int waitMs = 5000) {
    return QTest::qWaitFor([this] { return !Presents.empty(); }, waitMs);
  }

  std::int64_t NowMs = 1000;
  QImage Surface{100, 60, QImage::Format_RGB32};
  std::unique_ptr<SurfacePresenter> Presenter;
  std::vector<QRegion> Presents;
};

TEST_F(SurfacePresenterTest, PresentsOnlyTheChangedRowsOfTheDrawnRectangles) {
  Make(0);
  Surface.setPixel(12, 20, qRgb(255, 255, 255));
  Surface.setPixel(15, 23, qRgb(255, 255, 255));
  // Drawn: the rectangle around the change, and one whose pixels came out as they were.
  Presenter->AddDrawn(QRegion(10, 10, 10, 20) + QRegion(60, 10, 10, 20));
  ASSERT_EQ(Presents.size(), 1u);
  EXPECT_EQ(Presents[0], QRegion(10, 20, 10, 4));
}

TEST_F(SurfacePresenterTest, ANeedleDrawnAgainWhereItStoodPresentsNothing) {
  Make(0);
  Surface.setPixel(30, 30, qRgb(255, 255, 255));
  Presenter->AddDrawn(QRegion(25, 25, 10, 10));
  ASSERT_EQ(Presents.size(), 1u);
  // Erased and drawn again: the same pixels as presented.
  Surface.setPixel(30, 30, qRgb(0, 0, 0));
  Surface.setPixel(30, 30, qRgb(255, 255, 255));
  Presenter->AddDrawn(QRegion(25, 25, 10, 10));
  EXPECT_EQ(Presents.size(), 1u);
}

TEST_F(SurfacePresenterTest, WithinARefreshPeriodDrawingWaitsAndIsPresentedOnce) {
  Make(40);
  Surface.setPixel(5, 5, qRgb(255, 0, 0));
  Presenter->AddDrawn(QRegion(0, 0, 10, 10));
  NowMs += 39;
  Surface.setPixel(50, 40, qRgb(255, 0, 0));
  Presenter->AddDrawn(QRegion(45, 35, 10, 10));
  EXPECT_TRUE(Presents.empty()) << "presented before the refresh period was over";
  // No further drawing comes: the fallback presents what waits, both rectangles at once.
  ASSERT_TRUE(FallbackPresents());
  ASSERT_EQ(Presents.size(), 1u);
  EXPECT_EQ(Presents[0], QRegion(0, 5, 10, 1) + QRegion(45, 40, 10, 1));
}

TEST_F(SurfacePresenterTest, ADrawingAfterARefreshPeriodPresentsAtOnceWithWhatWaited) {
  Make(40);
  Surface.setPixel(5, 5, qRgb(255, 0, 0));
  Presenter->AddDrawn(QRegion(0, 0, 10, 10));
  EXPECT_TRUE(Presents.empty());
  NowMs += 40;
  Surface.setPixel(50, 40, qRgb(255, 0, 0));
  Presenter->AddDrawn(QRegion(45, 35, 10, 10));
  ASSERT_EQ(Presents.size(), 1u);
  EXPECT_EQ(Presents[0], QRegion(0, 5, 10, 1) + QRegion(45, 40, 10, 1));
  // The next period starts at that present.
  NowMs += 39;
  Surface.setPixel(70, 10, qRgb(255, 0, 0));
  Presenter->AddDrawn(QRegion(65, 5, 10, 10));
  EXPECT_EQ(Presents.size(), 1u);
}

TEST_F(SurfacePresenterTest, ARepaintPresentsTheWholeSurfaceAndForgetsWhatWaited) {
  Make(40);
  Surface.setPixel(5, 5, qRgb(255, 0, 0));
  Presenter->AddDrawn(QRegion(0, 0, 10, 10));
  EXPECT_EQ(Presenter->TakeAll(), QRegion(Surface.rect()));
  EXPECT_FALSE(FallbackPresents(500)) << "the fallback presented what the repaint had covered";
}

// The surface made anew at another size (the loudness strip turned on or off): the drawing that
// follows presents the whole new surface, with nothing compared against the old one's rows, and
// from then on only the changed rows again.
TEST_F(SurfacePresenterTest, ASurfaceMadeAnewAtAnotherSizeIsPresentedWhole) {
  Make(0);
  for (const QSize size : {QSize(100, 80), QSize(100, 60)}) {
    Surface = QImage(size, QImage::Format_RGB32);
    Surface.fill(Qt::black);
    Surface.setPixel(3, size.height() - 1, qRgb(255, 255, 255));
    Presents.clear();
    Presenter->AddDrawn(QRegion(0, 0, 10, 10));
    ASSERT_EQ(Presents.size(), 1u) << size.height();
    EXPECT_EQ(Presents[0], QRegion(Surface.rect()));
    Surface.setPixel(5, 5, qRgb(255, 0, 0));
    Presenter->AddDrawn(QRegion(0, 0, 10, 10));
    ASSERT_EQ(Presents.size(), 2u);
    EXPECT_EQ(Presents[1], QRegion(0, 5, 10, 1));
  }
}

}  // namespace
}  // namespace ppm
