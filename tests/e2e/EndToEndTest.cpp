// The real program, release build, under Xvfb with a private PulseAudio daemon: square waves of
// known levels are played into the daemon's null sink, whose monitor the meter records, and the
// needles and lamps are read back from screenshots of the real window.
//
// The tests share one running meter and run in their order of declaration: each goes on from the
// state the previous one left (levels, M-S mode, window position, the open dialog).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/BufferEvaluation.h"
#include "core/Calibration.h"
#include "core/ScaleTable.h"
#include "display/MeterGeometry.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;

constexpr int BorderPx = 2;  // the meter window's margin around its surface
constexpr int MeterSizePx = 600;
constexpr int StartLeft = 100;
constexpr int StartTop = 120;

QString Binary(const char* path) { return QString::fromUtf8(path); }

// Runs a short command and answers its standard output; fails the test when it fails.
QString RunCommand(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(15000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString()
                  << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Expected needle position for one buffer of a constant magnitude on both channels.
struct NeedlePair {
  std::int32_t A = 0;
  std::int32_t B = 0;
};

NeedlePair ExpectedNeedles(int amplitudeA, int amplitudeB, bool msMode, const std::string& cal) {
  std::array<std::byte, BufferBytes> block{};
  for (int frame = 0; frame < FramesPerBuffer; ++frame) {
    const int sign = (frame / 24) % 2 == 0 ? 1 : -1;
    const auto put = [&block](int offset, int sample) {
      const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample));
      block[static_cast<size_t>(offset)] = static_cast<std::byte>(value & 0xFF);
      block[static_cast<size_t>(offset + 1)] = static_cast<std::byte>(value >> 8);
    };
    put(frame * 4, sign * amplitudeA);
    put(frame * 4 + 2, sign * amplitudeB);
  }
  const BufferLevels levels = EvaluateBuffer(block, msMode, true);
  const CalibrationReading reading = ParseCalibration(cal, ".");
  const CalibrationDivisor divisor = ComputeCalibrationDivisor(reading.Value);
  ScaleTable table;
  BuildScaleTable(table);
  const auto position = [&](std::int32_t peak) {
    return std::max(1, table.Entries[static_cast<size_t>(LevelIndex(peak, divisor))]);
  };
  return {position(levels.PeakA), position(levels.PeakB)};
}

class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Scratch = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(Scratch->isValid());
    Geometry = MeterGeometry{};
    ScaleGeometry(Geometry, MeterSizePx);

    Env = QProcessEnvironment::systemEnvironment();
    ASSERT_FALSE(Env.value(QStringLiteral("DISPLAY")).isEmpty()) << "run under xvfb-run";

    // The private sound server: never the user's own.
    const QString pulseDir = Scratch->filePath(QStringLiteral("pulse"));
    QProcess pulse;
    pulse.start(Binary(PPM_PRIVATE_PULSE), {QStringLiteral("start"), pulseDir});
    ASSERT_TRUE(pulse.waitForFinished(20000));
    ASSERT_EQ(pulse.exitCode(), 0) << pulse.readAllStandardError().toStdString();
    PulseDir = pulseDir;
    // The script prints PULSE_SERVER=<address>.
    const QString line = QString::fromUtf8(pulse.readAllStandardOutput()).trimmed();
    const QString server = line.section(QLatin1Char('='), 1);
    ASSERT_TRUE(line.startsWith(QStringLiteral("PULSE_SERVER=")) && !server.isEmpty()) << line.toStdString();
    Env.insert(QStringLiteral("PULSE_SERVER"), server);
    Env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    // Known size, position and calibration.
    const QString config = Scratch->filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Moswick"));
    SettingsFile = config + QStringLiteral("/Moswick/Korvane.conf");
    QFile file(SettingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&file) << "[General]\ncal=-12\nSize=" << MeterSizePx << "\nontop=1\nShowMS=1\n"
                       << "Msix=1\nleft=" << StartLeft << "\ntop=" << StartTop << "\n";
    file.close();
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    Play(8000, 3000);
    Meter = std::make_unique<QProcess>();
    Meter->setProcessEnvironment(Env);
    Meter->setProcessChannelMode(QProcess::ForwardedChannels);
    Meter->start(Binary(PPM_METER), {});
    ASSERT_TRUE(Meter->waitForStarted(5000));
    WindowLeft = StartLeft;
    WindowTop = StartTop;
  }

  static void TearDownTestSuite() {
    StopPlayback();
    if (Meter && Meter->state() != QProcess::NotRunning) {
      Meter->kill();
      Meter->waitForFinished(5000);
    }
    Meter.reset();
    if (!PulseDir.isEmpty()) {
      QProcess::execute(Binary(PPM_PRIVATE_PULSE), {QStringLiteral("stop"), PulseDir});
    }
    Scratch.reset();
  }

  // Plays a square wave of the given amplitudes into the null sink, in place of the last one.
  static void Play(int amplitudeA, int amplitudeB) {
    StopPlayback();
    Player = std::make_unique<QProcess>();
    Player->setProcessEnvironment(Env);
    Player->start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("'%1' square %2 %3 120 | pacat --playback --raw --format=s16le "
                                  "--rate=48000 --channels=2 --latency-msec=100")
                       .arg(Binary(PPM_TEST_SIGNAL))
                       .arg(amplitudeA)
                       .arg(amplitudeB)});
    ASSERT_TRUE(Player->waitForStarted(5000));
  }

  static void StopPlayback() {
    if (!Player) return;
    QProcess::execute(QStringLiteral("pkill"),
                      {QStringLiteral("-P"), QString::number(Player->processId())});
    Player->kill();
    Player->waitForFinished(5000);
    Player.reset();
  }

  static QImage Screenshot() {
    const QString path = Scratch->filePath(QStringLiteral("screen.png"));
    QFile::remove(path);
    RunCommand(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, Env);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  // The screen point of a surface point.
  static QPoint OnScreen(Point surfacePoint) {
    return {WindowLeft + BorderPx + surfacePoint.X, WindowTop + BorderPx + surfacePoint.Y};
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
  static ::testing::AssertionResult NeedlesReach(NeedlePair expected) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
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

  static void Xdotool(const QStringList& arguments) {
    RunCommand(QStringLiteral("xdotool"), arguments, Env);
  }

  static inline std::unique_ptr<QTemporaryDir> Scratch;
  static inline QProcessEnvironment Env;
  static inline QString PulseDir;
  static inline QString SettingsFile;
  static inline std::unique_ptr<QProcess> Meter;
  static inline std::unique_ptr<QProcess> Player;
  static inline MeterGeometry Geometry;
  static inline int WindowLeft = 0;
  static inline int WindowTop = 0;
};

TEST_F(EndToEnd, NeedlesShowASquareWaveLevelWithTheStoredCalibration) {
  EXPECT_TRUE(NeedlesReach(ExpectedNeedles(8000, 3000, false, "-12")));
  EXPECT_TRUE(LampsShow(qRgb(41, 0, 0)));
}

TEST_F(EndToEnd, SamplesAboveTheLampThresholdLightBothLamps) {
  Play(30000, 28000);
  EXPECT_TRUE(LampsShow(qRgb(255, 0, 0)));
  EXPECT_TRUE(NeedlesReach(ExpectedNeedles(30000, 28000, false, "-12")));
}

TEST_F(EndToEnd, TheMSButtonMovesTheNeedlesToMAndS) {
  Play(12000, 4000);
  ASSERT_TRUE(NeedlesReach(ExpectedNeedles(12000, 4000, false, "-12")));
  const ControlPlacement placement = PlaceMeterControls(Geometry);
  const QPoint button = OnScreen(Point{placement.MSbutton.X + MSButtonWidth / 2,
                                       placement.MSbutton.Y + MSButtonHeight / 2});
  Xdotool({QStringLiteral("mousemove"), QString::number(button.x()), QString::number(button.y()),
           QStringLiteral("click"), QStringLiteral("1")});
  EXPECT_TRUE(NeedlesReach(ExpectedNeedles(12000, 4000, true, "-12")));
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
  WindowLeft += 40;
  WindowTop += 30;
  EXPECT_TRUE(NeedlesReach(ExpectedNeedles(12000, 4000, true, "-12")));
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
  Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
  Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
  Xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50"),
           QStringLiteral("minus"), QStringLiteral("2"), QStringLiteral("0")});
  EXPECT_TRUE(NeedlesReach(ExpectedNeedles(12000, 4000, true, "-20")));
}

TEST_F(EndToEnd, SigtermEndsTheProgramAfterTheDrainAndStoresThePosition) {
  ASSERT_EQ(Meter->state(), QProcess::Running);
  ::kill(static_cast<pid_t>(Meter->processId()), SIGTERM);
  ASSERT_TRUE(Meter->waitForFinished(10000));
  EXPECT_EQ(Meter->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Meter->exitCode(), 0);
  QSettings stored(SettingsFile, QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("left")).toString(), QString::number(WindowLeft));
  EXPECT_EQ(stored.value(QStringLiteral("top")).toString(), QString::number(WindowTop));
  // The dialog was never confirmed: the typed calibration is not stored.
  EXPECT_EQ(stored.value(QStringLiteral("cal")).toString(), QStringLiteral("-12"));
}

}  // namespace
}  // namespace ppm

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
