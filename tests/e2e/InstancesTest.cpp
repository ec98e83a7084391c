// Two named meters at once, as a user meters the microphone and the playback side by side: each
// keeps its settings in its own file, the second opens beside the first at its first start, OK in
// one stores into its own file alone, and each stores its own position when it closes. Bare,
// under each window manager, and at twice the scale (where the X server's pixels are twice the
// meter's own).

#include <gtest/gtest.h>

#include <QSettings>

#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::WaitFor;

using test::DialogOkCentre;

class SideBySide : public test::MeterSession {
 protected:
  static void SetUpTestSuite() {
    StartSession();
    Play(12000, 4000);
  }
  static void TearDownTestSuite() { StopSession(); }

  void TearDown() override {
    StopMeter();
    StopSecondMeter();
  }

  static QString InstanceFile(const char* name) {
    return QFileInfo(SettingsFile).path() + QStringLiteral("/Korvane-%1.conf").arg(QLatin1String(name));
  }

  // A place in the meter's own (logical) pixels, on the screen.
  static QPoint OnScreen(QPoint logical) { return logical * Scale; }
};

TEST_F(SideBySide, TwoNamedMetersOpenSideBySideAndEachKeepsItsOwnFile) {
  WriteSettings({});  // the meter's own file: none, and none may come
  const QString micFile = InstanceFile("mic");
  const QString playFile = InstanceFile("play");
  QFile::remove(micFile);
  QFile::remove(playFile);

  // The first: no meter on the screen, so where any first start opens.
  const QString mic = StartMeter({QStringLiteral("--instance"), QStringLiteral("mic")});
  ASSERT_FALSE(mic.isEmpty());
  ASSERT_TRUE(WaitFor([&mic] { return WindowPosition(mic) == OnScreen({200, 200}); }, 5s))
      << "at " << WindowPosition(mic).x() << "," << WindowPosition(mic).y();
  const QRect micArea = WindowArea(mic);

  // The second: beside the first, to its right, in line with it.
  const QString play = StartSecondMeter({QStringLiteral("--instance"), QStringLiteral("play")});
  ASSERT_FALSE(play.isEmpty());
  ASSERT_NE(play, mic);
  const QPoint beside(micArea.right() + 1 + 8 * Scale, micArea.top());
  EXPECT_TRUE(WaitFor([&play, &beside] { return WindowPosition(play) == beside; }, 5s))
      << "at " << WindowPosition(play).x() << "," << WindowPosition(play).y();
  const QRect playArea = WindowArea(play);
  EXPECT_FALSE(playArea.intersects(micArea)) << "the second meter opened on the first";
  EXPECT_EQ(WindowPosition(mic), OnScreen({200, 200})) << "the first meter moved";

  // OK in the second meter's dialog, named by it, stores into its own file and no other.
  Click(playArea.topLeft() + QPoint(60, 60), 3);
  const QString dialog = FindWindowOf(*SecondMeter, QStringLiteral("^ Peak Programme Meter: play$"));
  ASSERT_FALSE(dialog.isEmpty());
  QThread::msleep(400);
  Click(WindowPosition(dialog) + OnScreen(DialogOkCentre), 1);
  ASSERT_TRUE(WaitFor([] { return !WindowShown(QStringLiteral("Peak Programme Meter: play")); }, 5s))
      << "OK could not be clicked";
  EXPECT_TRUE(WaitFor([&playFile] { return QSettings(playFile, QSettings::IniFormat).contains(QStringLiteral("cal")); }, 3s));
  EXPECT_FALSE(QFile::exists(micFile)) << "OK in one meter wrote the other's file";

  // Each close stores its own position in its own file.
  StopSecondMeter();
  EXPECT_EQ(SecondMeter->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(SecondMeter->exitCode(), 0);
  StopMeter();
  EXPECT_EQ(Meter->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Meter->exitCode(), 0);
  const QSettings micStored(micFile, QSettings::IniFormat);
  EXPECT_EQ(micStored.value(QStringLiteral("left")).toString(), QStringLiteral("200"));
  EXPECT_EQ(micStored.value(QStringLiteral("top")).toString(), QStringLiteral("200"));
  EXPECT_FALSE(micStored.contains(QStringLiteral("cal"))) << "a close writes the position only";
  const QSettings playStored(playFile, QSettings::IniFormat);
  EXPECT_EQ(playStored.value(QStringLiteral("left")).toString(), QString::number(beside.x() / Scale));
  EXPECT_EQ(playStored.value(QStringLiteral("top")).toString(), QString::number(beside.y() / Scale));
  EXPECT_FALSE(QFile::exists(SettingsFile)) << "a named meter wrote the meter's own file";
}

// A named meter with a stored position opens there, beside another meter or not; and the meter
// without a name opens where it always does, whatever runs beside it.
TEST_F(SideBySide, AStoredPositionAndTheMeterWithoutANameOpenWhereTheyAlwaysDid) {
  WriteSettings({});
  const QString micFile = InstanceFile("mic");
  QFile::remove(micFile);
  {
    QSettings mic(micFile, QSettings::IniFormat);
    mic.setValue(QStringLiteral("left"), 240);
    mic.setValue(QStringLiteral("top"), 330);
  }
  const QString named = StartSecondMeter({QStringLiteral("--instance"), QStringLiteral("mic")});
  ASSERT_FALSE(named.isEmpty());
  ASSERT_TRUE(WaitFor([&named] { return WindowPosition(named) == OnScreen({240, 330}); }, 5s))
      << "at " << WindowPosition(named).x() << "," << WindowPosition(named).y();

  StartMeter();  // its own search may find either meter: the window is looked up by its process
  const QString meter = FindWindowOf(*Meter, QStringLiteral("^ PPM$"));
  ASSERT_FALSE(meter.isEmpty());
  QThread::msleep(500);
  EXPECT_EQ(WindowPosition(meter), OnScreen({200, 200}));
  EXPECT_EQ(WindowPosition(named), OnScreen({240, 330}));
}

}  // namespace
}  // namespace ppm
