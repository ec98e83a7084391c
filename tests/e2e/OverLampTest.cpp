// The over lamps on the screen for a steady sine near full scale, played through the private
// sound server into the meter: a 1 kHz tone at -1 dBFS (its peaks at 29205, over the lamps'
// threshold of 27520, about -1.5 dBFS) lights both lamps and keeps them lit; at -2 dBFS (26029)
// they stay dark. A lamp that looked at one frame of each buffer would see the same phase of the
// tone in every buffer (600 frames are twelve and a half periods) and could miss it for good.

#include <gtest/gtest.h>

#include "display/MeterGeometry.h"
#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;

constexpr int MeterSizePx = 600;
constexpr int StartLeft = 60;
constexpr int StartTop = 80;
constexpr QRgb LampLit = qRgb(255, 0, 0);
constexpr QRgb LampDark = qRgb(41, 0, 0);

class OverLamps : public test::MeterSession {
 protected:
  static void SetUpTestSuite() {
    StartSession();
    Geometry = MeterGeometry{};
    ScaleGeometry(Geometry, MeterSizePx * Scale);
    WriteKnownSettings(MeterSizePx, StartLeft, StartTop);
    PlayTone(1000, -2.0);
    StartMeter();
  }

  static void TearDownTestSuite() { StopSession(); }

  static QPoint OnScreen(Point surfacePoint) {
    return {(StartLeft + BorderPx) * Scale + surfacePoint.X, (StartTop + BorderPx) * Scale + surfacePoint.Y};
  }

  static std::pair<QRgb, QRgb> Lamps(const QImage& image) {
    const auto centre = [](std::int32_t x) {
      return OnScreen(Point{x + Geometry.LampSize / 2, Geometry.LampTop + Geometry.LampSize / 2});
    };
    return {image.pixel(centre(Geometry.LampAX)), image.pixel(centre(Geometry.LampBX))};
  }

  // Whether the left needle has left its rest: its line at rest no longer white, 85 % of the way
  // out. Sound has reached the meter then.
  static bool NeedleRisen(const QImage& image) {
    const Point rest = DialPoint(Geometry.PivotAX, Geometry.PivotY, DialAngle(ScaleDegrees(1)),
                                 Geometry.NeedleLength * 85 / 100);
    return image.pixel(OnScreen(rest)) != qRgb(255, 255, 255);
  }

  // Screenshots for two seconds, every 200 ms: whether both lamps showed colour in every one.
  static ::testing::AssertionResult LampsStay(QRgb colour) {
    for (int shot = 0; shot < 10; ++shot) {
      const auto [left, right] = Lamps(Screenshot());
      if (left != colour || right != colour) {
        return ::testing::AssertionFailure()
               << "shot " << shot << ": lamps " << std::hex << left << " and " << right;
      }
      QThread::msleep(200);
    }
    return ::testing::AssertionSuccess();
  }

  static inline MeterGeometry Geometry;
};

TEST_F(OverLamps, ASteadyToneAtMinus2DbfsLeavesBothLampsDark) {
  ASSERT_TRUE(WaitFor([] { return NeedleRisen(Screenshot()); })) << "the tone never reached the meter";
  QThread::msleep(500);
  EXPECT_TRUE(LampsStay(LampDark));
}

TEST_F(OverLamps, ASteadyToneAtMinus1DbfsLightsBothLampsAndKeepsThemLit) {
  PlayTone(1000, -1.0);
  ASSERT_TRUE(WaitFor([] { return Lamps(Screenshot()) == std::pair{LampLit, LampLit}; }))
      << "the lamps never lit";
  EXPECT_TRUE(LampsStay(LampLit));
}

}  // namespace
}  // namespace ppm
