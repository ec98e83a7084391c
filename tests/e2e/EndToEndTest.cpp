// The real program, release build, under Xvfb with a private PulseAudio daemon (and in a second
// CTest entry under openbox as well): square waves of known levels are played into the daemon's
// null sink, whose monitor the meter records, and the needles and lamps are read back from
// screenshots of the real window.
//
// The tests share one running meter and run in their order of declaration: each goes on from the
// state the previous one left (levels, M-S mode, window position, the open dialog).

#include <gtest/gtest.h>

#include <QSettings>
#include <array>

#include "display/MeterGeometry.h"
#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;

using test::RunCommand;

constexpr int MeterSizePx = 600;
constexpr int StartLeft = 100;
constexpr int StartTop = 120;

// Where the needles stand for a square wave of constant magnitude, worked out by hand from the
// scale law rather than by the meter's own code. A magnitude X held through a buffer gives the
// quasi-peak X - 19 (each frame rises a twentieth of the distance, truncated, which stops 19 short);
// M and S under the -6 dB law are |A + B| / 2 and |A - B| / 2; the level index is the quasi-peak
// divided by the calibration's divisor (13 at -12 dBFS, 5 at -20 dBFS); the position runs straight
// between the neighbouring scale marks (index, position) and is rounded:
//   (154, 25)-(256, 56), (256, 56)-(410, 89), (410, 89)-(653, 130), (653, 130)-(1037, 170),
//   (1037, 170)-(1626, 204), (1626, 204)-(2598, 237).
struct NeedlePair {
  std::int32_t A = 0;
  std::int32_t B = 0;
};

// A/B, 8000 and 3000 at -12: indices 613 and 229, 89 + 203 * 41 / 243 = 123.3, 25 + 75 * 31 / 102
// = 47.8.
constexpr NeedlePair Quiet{123, 48};
// A/B, 30000 and 28000 at -12: indices 2306 and 2152, 204 + 680 * 33 / 972 = 227.1 and
// 204 + 526 * 33 / 972 = 221.9.
constexpr NeedlePair Loud{227, 222};
// A/B, 12000 and 4000 at -12: indices 921 and 306, 130 + 268 * 40 / 384 = 157.9 and
// 56 + 50 * 33 / 154 = 66.7.
constexpr NeedlePair MidAB{158, 67};
// M/S of 12000 and 4000 (M 8000, S 4000) at -12: indices 613 and 306.
constexpr NeedlePair MidMS{123, 67};
// The same at -20: indices 1596 and 796, 170 + 559 * 34 / 589 = 202.3 and 130 + 143 * 40 / 384
// = 144.9.
constexpr NeedlePair MidMSAt20{202, 145};

class EndToEnd : public test::MeterSession {
 protected:
  static void SetUpTestSuite() {
    StartSession();
    Geometry = MeterGeometry{};
    ScaleGeometry(Geometry, MeterSizePx * Scale);
    WriteKnownSettings(MeterSizePx, StartLeft, StartTop);
    Play(8000, 3000);
    StartMeter();
    WindowLeft = StartLeft;
    WindowTop = StartTop;
  }

  static void TearDownTestSuite() { StopSession(); }

  // The screen point of a surface point (in the screen's own pixels).
  static QPoint OnScreen(Point surfacePoint) {
    return {(WindowLeft + BorderPx) * Scale + surfacePoint.X,
            (WindowTop + BorderPx) * Scale + surfacePoint.Y};
  }

  static Point AlongNeedle(std::int32_t pivotX, std::int32_t position, std::int32_t radius) {
    return DialPoint(pivotX, Geometry.PivotY, DialAngle(ScaleDegrees(position)),
                     radius);
  }

  static bool IsWhite(const QImage& image, QPoint point) {
    return image.valid(point) && image.pixel(point) == qRgb(255, 255, 255);
  }

  // A needle stands at position when the needle's line is white there, 85 % of the way out
  // (inside the clip, short of the ticks), and not six positions to either side.
  static bool NeedleAt(const QImage& image, std::int32_t pivotX, std::int32_t position) {
    const std::int32_t radius = Geometry.NeedleLength * 85 / 100;
    return IsWhite(image, OnScreen(AlongNeedle(pivotX, position, radius))) &&
           !IsWhite(image, OnScreen(AlongNeedle(pivotX, position - 6, radius))) &&
           !IsWhite(image, OnScreen(AlongNeedle(pivotX, position + 6, radius)));
  }

  // Waits until both needles stand where they must; a falling needle needs up to 3.2 s.
  static ::testing::AssertionResult NeedlesReach(NeedlePair expected,
                                                 std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    QImage image;
    while (std::chrono::steady_clock::now() < deadline) {
      image = Screenshot();
      if (NeedleAt(image, Geometry.PivotAX, expected.A) &&
          NeedleAt(image, Geometry.PivotAX + Geometry.PivotBOffset, expected.B)) {
        return ::testing::AssertionSuccess();
      }
      QThread::msleep(200);
    }
    image.save(QDir::current().filePath(QStringLiteral("EndToEnd-failed.png")));
    return ::testing::AssertionFailure()
           << "needles not at " << expected.A << " and " << expected.B;
  }

  static QRgb LampPixel(const QImage& image, std::int32_t lampX) {
    const Point centre{lampX + Geometry.LampSize / 2, Geometry.LampTop + Geometry.LampSize / 2};
    return image.pixel(OnScreen(centre));
  }

  static ::testing::AssertionResult LampsShow(QRgb colour) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const QImage image = Screenshot();
      if (LampPixel(image, Geometry.LampAX) == colour && LampPixel(image, Geometry.LampBX) == colour) {
        return ::testing::AssertionSuccess();
      }
      QThread::msleep(200);
    }
    return ::testing::AssertionFailure() << "lamps never showed " << std::hex << colour;
  }

  static inline MeterGeometry Geometry;
  static inline int WindowLeft = 0;  // logical pixels
  static inline int WindowTop = 0;
};

TEST_F(EndToEnd, NeedlesShowASquareWaveLevelWithTheStoredCalibration) {
  EXPECT_TRUE(NeedlesReach(Quiet));
  EXPECT_TRUE(LampsShow(qRgb(41, 0, 0)));
}

// The face is no blow-up of a smaller picture: scaled up by two, every 2 x 2 block of screen
// pixels (the window starts on an even pixel) would be one colour; drawn in the screen's own
// pixels, the edges of the numerals, ticks and needles cut through many blocks.
TEST_F(EndToEnd, TheFaceIsDrawnInTheScreensOwnPixels) {
  const QImage image = Screenshot();
  const QPoint from = OnScreen(Point{0, 0});
  const QPoint to = OnScreen(Point{Geometry.BevelRight, Geometry.BevelBottom});
  int mixedBlocks = 0;
  for (int y = from.y(); y + 1 < to.y(); y += 2) {
    for (int x = from.x(); x + 1 < to.x(); x += 2) {
      const QRgb first = image.pixel(x, y);
      mixedBlocks += image.pixel(x + 1, y) != first || image.pixel(x, y + 1) != first ||
                     image.pixel(x + 1, y + 1) != first;
    }
  }
  EXPECT_GT(mixedBlocks, 200) << "at scale " << Scale;
}

TEST_F(EndToEnd, SamplesAboveTheLampThresholdLightBothLamps) {
  Play(30000, 28000);
  EXPECT_TRUE(LampsShow(qRgb(255, 0, 0)));
  EXPECT_TRUE(NeedlesReach(Loud));
}

TEST_F(EndToEnd, TheMSButtonMovesTheNeedlesToMAndS) {
  Play(12000, 4000);
  ASSERT_TRUE(NeedlesReach(MidAB));
  const ControlPlacement placement = PlaceMeterControls(Geometry);
  const QPoint button = OnScreen(Point{placement.DialModeButton.X + MSButtonWidth / 2,
                                       placement.DialModeButton.Y + MSButtonHeight / 2});
  Xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
           QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_TRUE(NeedlesReach(MidMS));
}

TEST_F(EndToEnd, ALeftDragMovesTheWindow) {
  const QPoint grab = OnScreen(Point{Geometry.LampAX - 40, Geometry.LampTop + 10});
  // The drag reads the cursor when it handles the press, as the platform's drag does: give each
  // step time to be handled before the pointer moves on.
  const QString pause = QStringLiteral("0.3");
  Xdotool({QStringLiteral("mousemove"), QString::number(grab.x()), QString::number(grab.y()),
           QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), pause,
           QStringLiteral("mousemove"), QString::number(grab.x() + 20), QString::number(grab.y() + 10),
           QStringLiteral("sleep"), pause, QStringLiteral("mousemove"), QString::number(grab.x() + 40),
           QString::number(grab.y() + 30), QStringLiteral("sleep"), pause, QStringLiteral("mouseup"),
           QStringLiteral("1")});
  // The pointer moved 40 and 30 of the screen's pixels.
  WindowLeft += 40 / Scale;
  WindowTop += 30 / Scale;
  EXPECT_TRUE(NeedlesReach(MidMS));
}

TEST_F(EndToEnd, ACalibrationTypedIntoTheDialogMovesTheNeedlesBeforeOk) {
  const QPoint face = OnScreen(Point{Geometry.LampAX - 40, Geometry.LampTop + 10});
  Xdotool({QStringLiteral("mousemove"), QString::number(face.x()), QString::number(face.y()),
           QStringLiteral("click"), QStringLiteral("3")});
  const QString dialog = RunCommand(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--sync"),
                              QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral("Peak Programme Meter")},
                             Env)
                             .split('\n')
                             .value(0);
  ASSERT_FALSE(dialog.isEmpty());
  // The dialog opens centred, over the right dial: it is moved beside the meter, so that both
  // needles show while it is open; as a user would, after the showing's own placement is done
  // (the dialog puts itself back where it opened at any move within a second of the showing).
  QThread::msleep(1200);
  Xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), dialog,
           QString::number((WindowLeft + MeterSizePx + 20) * Scale), QString::number(WindowTop * Scale)});
  Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
  Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
  Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
           QStringLiteral("minus"), QStringLiteral("2"), QStringLiteral("0")});
  EXPECT_TRUE(NeedlesReach(MidMSAt20));
}

TEST_F(EndToEnd, SigtermEndsTheProgramAfterTheDrainAndStoresThePosition) {
  ASSERT_EQ(Meter->state(), QProcess::Running);
  test::SignalProgram(*Meter, SIGTERM);
  ASSERT_TRUE(Meter->waitForFinished(10000));
  EXPECT_EQ(Meter->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Meter->exitCode(), 0);
  QSettings stored(SettingsFile, QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("left")).toString(), QString::number(WindowLeft));
  EXPECT_EQ(stored.value(QStringLiteral("top")).toString(), QString::number(WindowTop));
  // The dialog was never confirmed: the typed calibration is not stored.
  EXPECT_EQ(stored.value(QStringLiteral("cal")).toString(), QStringLiteral("-12"));
}

// What to meter, chosen for this run on the command line: an output's monitor, while the default
// input carries a different signal. The meter opens where the last one closed.
TEST_F(EndToEnd, AnOutputChosenOnTheCommandLineIsMeteredWhileTheDefaultInputCarriesAnother) {
  RunCommand(QStringLiteral("pactl"),
             {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
              QStringLiteral("sink_name=ppm_feed"), QStringLiteral("rate=48000"),
              QStringLiteral("format=s16le"), QStringLiteral("channels=2")},
             Env);
  Play(30000, 28000);             // the default input: would read Loud
  PlayInto(QStringLiteral("ppm_feed"), 8000, 3000);  // the chosen output: reads Quiet
  ASSERT_FALSE(StartMeter({QStringLiteral("--source"), QStringLiteral("ppm_feed.monitor")}).isEmpty());
  EXPECT_TRUE(NeedlesReach(Quiet));
  EXPECT_TRUE(LampsShow(qRgb(41, 0, 0))) << "the default input's over-level signal lit the lamps";
}

// A meter started before the sound server (an autostart entry at login): no box, the window is
// shown and waits, and it meters once the server comes, without being asked again.
TEST_F(EndToEnd, AMeterStartedBeforeTheSoundServerWaitsForItAndMetersOnceItComes) {
  StopMeter();
  StopPlayback();
  KillSoundServer();
  ASSERT_FALSE(StartMeter().isEmpty());
  QThread::msleep(3000);
  EXPECT_EQ(Meter->state(), QProcess::Running) << "the meter ended without a sound server";
  EXPECT_FALSE(WindowShown(QStringLiteral("Peak Programme Meter Error")));

  StartSoundServerAgain();
  // A freshly started null sink renders a first block of about two seconds before anything
  // reaches its monitor, the private server's own start-up: the time counts from its first sound.
  RunCommand(QStringLiteral("sh"),
             {QStringLiteral("-c"), QStringLiteral("timeout 10 pacat --record --raw --latency-msec=10 "
                                                   "--device=@DEFAULT_SOURCE@ | head -c 4800 > /dev/null")},
             Env);
  Play(8000, 3000);
  EXPECT_TRUE(NeedlesReach(Quiet, 3s)) << "not metered within 3 s of the server's first sound";

  test::SignalProgram(*Meter, SIGTERM);
  ASSERT_TRUE(Meter->waitForFinished(10000));
  EXPECT_EQ(Meter->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Meter->exitCode(), 0);
}

}  // namespace
}  // namespace ppm
