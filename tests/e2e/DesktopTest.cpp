// The meter among other windows, under a real window manager: its always-on-top state against an
// activated window, the settings dialog above the meter and where it reopens, and the position
// through a drag, a close and a restart. Each test starts its own meter; without a window manager
// (the bare CTest entry) there is no stacking to see, and the tests skip.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSettings>
#include <utility>

#include "display/MeterGeometry.h"
#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::RunCommand;
using test::WaitFor;

// The meter's left bevel strip, (37, 37, 41) on the screen: no other window shows that colour.
constexpr QRgb BevelSide = qRgb(0x25, 0x25, 0x29);
using test::DialogOkCentre;
// The dialog's calibration field, its centre in the dialog's own area.
const QPoint DialogCalibrationField(8 + 196 + 18, 96 + 26 + 12);
const QString DialogName = QStringLiteral("Peak Programme Meter");

class OnADesktop : public test::MeterSession {
 protected:
  static void SetUpTestSuite() {
    StartSession();
    Play(12000, 4000);
  }
  static void TearDownTestSuite() { StopSession(); }

  void SetUp() override {
    if (!UnderWindowManager()) GTEST_SKIP() << "needs a window manager (PPM_E2E_WINDOW_MANAGER)";
  }

  void TearDown() override {
    StopMeter();
    if (Other) {
      Other->kill();
      Other->waitForFinished(5000);
      Other.reset();
    }
  }

  // Another program's window at the given place, activated as a user's click would.
  void ShowAnotherWindow(const QRect& where) {
    Other = std::make_unique<QProcess>();
    Other->setProcessEnvironment(Env);
    Other->start(QStringLiteral("xlogo"),
                 {QStringLiteral("-geometry"), QStringLiteral("%1x%2+%3+%4")
                                                   .arg(where.width())
                                                   .arg(where.height())
                                                   .arg(where.x())
                                                   .arg(where.y())});
    ASSERT_TRUE(Other->waitForStarted(5000));
    const QString window = FindWindow(QStringLiteral("^xlogo$"));
    ASSERT_FALSE(window.isEmpty());
    Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    QThread::msleep(300);
  }

  // Whether the meter's left bevel shows at this screen point (the meter at meterLeft, meterTop
  // with the given size).
  static bool MeterShowsAt(QPoint meter, int meterSize) {
    MeterGeometry geometry;
    ScaleGeometry(geometry, meterSize);
    const QPoint bevel = meter + QPoint(BorderPx + 5, BorderPx + geometry.BevelBottom / 2);
    return Screenshot().pixel(bevel) == BevelSide;
  }

  // Opens the settings dialog with a right-click at the given point and answers its window.
  static QString OpenDialog(QPoint at) {
    Click(at, 3);
    return FindWindow(DialogName);
  }

  // Opens the dialog, toggles "Aways on top" (the control after the calibration field in the
  // dialog's order) and presses OK.
  static void ToggleOnTopInTheDialog(QPoint meterPoint) {
    const QString dialog = OpenDialog(meterPoint);
    ASSERT_FALSE(dialog.isEmpty());
    QThread::msleep(400);
    Click(WindowPosition(dialog) + DialogCalibrationField, 1);
    Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"), QStringLiteral("Tab"),
             QStringLiteral("space")});
    Click(WindowPosition(dialog) + DialogOkCentre, 1);
    ASSERT_TRUE(WaitFor([] { return !WindowShown(DialogName); }, 5s)) << "OK did not end the dialog";
  }

  // The window's _NET_WM_STATE, as the window manager keeps it.
  static QString WindowState(const QString& window) {
    return RunCommand(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE")},
                      Env);
  }

  // Raises the other window as a click on it would (a window manager may not raise a window that
  // is merely activated).
  void RaiseTheOtherWindow() {
    const QString window = FindWindow(QStringLiteral("^xlogo$"));
    Xdotool({QStringLiteral("windowraise"), window});
    QThread::msleep(300);
  }

  // The size hints of a window: minimum and maximum size, as xprop prints them (-1 where absent).
  static std::pair<QSize, QSize> SizeHints(const QString& window) {
    const QString hints =
        RunCommand(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_NORMAL_HINTS")}, Env);
    const auto size = [&hints](const char* which) {
      const QRegularExpression pattern(QStringLiteral("program specified %1 size: (\\d+) by (\\d+)")
                                           .arg(QLatin1String(which)));
      const QRegularExpressionMatch match = pattern.match(hints);
      return match.hasMatch() ? QSize(match.captured(1).toInt(), match.captured(2).toInt()) : QSize(-1, -1);
    };
    return {size("minimum"), size("maximum")};
  }

  // What the window manager offers to do with a window: none may resize or maximize a fixed one.
  static QString AllowedActions(const QString& window) {
    return RunCommand(QStringLiteral("xprop"),
                      {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")}, Env);
  }

  std::unique_ptr<QProcess> Other;
};

TEST_F(OnADesktop, AnOnTopMeterStaysAboveAnActivatedWindowAndTheDialogOpensAboveTheMeter) {
  // The meter covers the middle of the screen, where the dialog opens with its OK button.
  WriteSettings(QStringLiteral("[General]\nSize=600\nontop=1\nleft=300\ntop=450\n"));
  ASSERT_FALSE(StartMeter().isEmpty());
  ShowAnotherWindow(QRect(250, 420, 300, 300));
  EXPECT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(300, 450), 600); }, 3s))
      << "the activated window covers the on-top meter";

  const QString dialog = OpenDialog(QPoint(850, 480));
  ASSERT_FALSE(dialog.isEmpty());
  QThread::msleep(500);
  Click(WindowPosition(dialog) + DialogOkCentre, 1);
  const bool closed = WaitFor([] { return !WindowShown(DialogName); }, 5s);
  if (!closed) Screenshot().save(QDir::current().filePath(QStringLiteral("OnADesktop-dialog.png")));
  EXPECT_TRUE(closed) << "OK could not be clicked: the dialog is under the meter, at "
                      << WindowPosition(dialog).x() << "," << WindowPosition(dialog).y();
}

TEST_F(OnADesktop, AMeterNotOnTopIsCoveredByAnActivatedWindowFromTheFirstStart) {
  WriteSettings({});  // a first start: 420 wide at (200, 200), not on top
  ASSERT_FALSE(StartMeter().isEmpty());
  ASSERT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(200, 200), 420); }, 5s));
  ShowAnotherWindow(QRect(150, 180, 300, 300));
  EXPECT_TRUE(WaitFor([] { return !MeterShowsAt(QPoint(200, 200), 420); }, 3s))
      << "the meter stays above the activated window";
}

// Closed with OK and with the window manager's close in turn, the meter on top and not.
TEST_F(OnADesktop, TheDialogReopensWhereItWasTenTimesInARow) {
  WriteSettings(QStringLiteral("[General]\nSize=600\nontop=0\nleft=40\ntop=40\n"));
  ASSERT_FALSE(StartMeter().isEmpty());
  std::vector<QPoint> places;
  for (int opening = 0; opening < 10; ++opening) {
    const QString dialog = OpenDialog(QPoint(60, 60));
    ASSERT_FALSE(dialog.isEmpty()) << "opening " << opening;
    QThread::msleep(400);  // the window manager's placement, and any correction, settle
    places.push_back(WindowPosition(dialog));
    if (opening % 2 == 0) {
      Click(places.back() + DialogOkCentre, 1);
    } else {
      RunCommand(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), dialog}, Env);
    }
    ASSERT_TRUE(WaitFor([] { return !WindowShown(DialogName); }, 5s)) << "opening " << opening;
  }
  for (std::size_t opening = 1; opening < places.size(); ++opening) {
    EXPECT_EQ(places[opening], places[0]) << "opening " << opening;
  }
}

TEST_F(OnADesktop, ADragACloseAndARestartKeepThePositionWithoutAFrameOffset) {
  WriteSettings(QStringLiteral("[General]\nSize=600\nontop=1\nleft=200\ntop=300\n"));
  ASSERT_FALSE(StartMeter().isEmpty());
  ASSERT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(200, 300), 600); }, 5s));
  const QString pause = QStringLiteral("0.3");
  Xdotool({QStringLiteral("mousemove"), QStringLiteral("260"), QStringLiteral("320"),
           QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"), pause,
           QStringLiteral("mousemove"), QStringLiteral("280"), QStringLiteral("330"),
           QStringLiteral("sleep"), pause, QStringLiteral("mousemove"), QStringLiteral("300"),
           QStringLiteral("350"), QStringLiteral("sleep"), pause, QStringLiteral("mouseup"),
           QStringLiteral("1")});
  ASSERT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(240, 330), 600); }, 3s));
  StopMeter();
  EXPECT_EQ(Meter->exitCode(), 0);
  QSettings stored(SettingsFile, QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("left")).toInt(), 240);
  EXPECT_EQ(stored.value(QStringLiteral("top")).toInt(), 330);

  ASSERT_FALSE(StartMeter().isEmpty());
  EXPECT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(240, 330), 600); }, 5s))
      << "the restarted meter is not where it was closed";
}

// "Aways on top" unticked and ticked again through the dialog takes effect at once, in both
// directions, under every window manager (icewm keeps the layer a window was mapped with unless
// asked in its own terms), and as stored after a restart.
TEST_F(OnADesktop, OnTopUntickedLetsARaisedWindowCoverTheMeterAndTickedAgainKeepsItAbove) {
  WriteSettings(QStringLiteral("[General]\nSize=600\nontop=1\nleft=300\ntop=450\n"));
  const QString meter = StartMeter();
  ASSERT_FALSE(meter.isEmpty());
  ShowAnotherWindow(QRect(250, 420, 300, 300));
  RaiseTheOtherWindow();
  ASSERT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(300, 450), 600); }, 3s))
      << "the on-top meter is covered before any change";

  ToggleOnTopInTheDialog(QPoint(850, 480));
  EXPECT_FALSE(WindowState(meter).contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << WindowState(meter).toStdString();
  RaiseTheOtherWindow();
  EXPECT_TRUE(WaitFor([] { return !MeterShowsAt(QPoint(300, 450), 600); }, 3s))
      << "a raised window does not cover the meter after on top was unticked";
  EXPECT_EQ(QSettings(SettingsFile, QSettings::IniFormat).value(QStringLiteral("ontop")).toInt(), 0);

  ToggleOnTopInTheDialog(QPoint(850, 480));
  EXPECT_TRUE(WindowState(meter).contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << WindowState(meter).toStdString();
  RaiseTheOtherWindow();
  EXPECT_TRUE(WaitFor([] { return MeterShowsAt(QPoint(300, 450), 600); }, 3s))
      << "a raised window covers the meter after on top was ticked again";

  // Unticked once more, then a restart: the stored state holds from the first mapping.
  ToggleOnTopInTheDialog(QPoint(850, 480));
  StopMeter();
  ASSERT_FALSE(StartMeter().isEmpty());
  RaiseTheOtherWindow();
  EXPECT_TRUE(WaitFor([] { return !MeterShowsAt(QPoint(300, 450), 600); }, 3s))
      << "the restarted meter is above a raised window although on top is off";
}

// The meter and the dialog are fixed-size windows: their hints say minimum = maximum = their size,
// the hints follow the label strip, and the window manager offers neither resize nor maximize.
TEST_F(OnADesktop, TheMeterAndTheDialogAreFixedSizeAndTheHintsFollowTheLabelStrip) {
  WriteSettings(QStringLiteral("[General]\nSize=600\nontop=0\nleft=40\ntop=40\n"));
  const QString meter = StartMeter();
  ASSERT_FALSE(meter.isEmpty());
  QThread::msleep(500);
  const auto fixedAtItsSize = [](const QString& window) {
    const auto [minimum, maximum] = SizeHints(window);
    const QSize size = WindowArea(window).size();
    return minimum == size && maximum == size;
  };
  const QSize full = WindowArea(meter).size();
  EXPECT_TRUE(fixedAtItsSize(meter)) << "min " << SizeHints(meter).first.width() << "x"
                                     << SizeHints(meter).first.height() << ", max "
                                     << SizeHints(meter).second.width() << "x"
                                     << SizeHints(meter).second.height();
  for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(AllowedActions(meter).contains(QLatin1String(action))) << action;
  }

  // A double-click hides the label strip: a shorter window, and the hints with it.
  Xdotool({QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("60"), QStringLiteral("click"),
           QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
           QStringLiteral("1")});
  ASSERT_TRUE(WaitFor([&] { return WindowArea(meter).size().height() < full.height(); }, 3s));
  EXPECT_TRUE(WaitFor([&] { return fixedAtItsSize(meter); }, 2s));

  const QString dialog = OpenDialog(QPoint(60, 60));
  ASSERT_FALSE(dialog.isEmpty());
  QThread::msleep(400);
  EXPECT_TRUE(fixedAtItsSize(dialog));
  for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"}) {
    EXPECT_FALSE(AllowedActions(dialog).contains(QLatin1String(action))) << action;
  }
  Click(WindowPosition(dialog) + DialogOkCentre, 1);
}

}  // namespace
}  // namespace ppm
