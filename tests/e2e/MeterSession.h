#pragma once
// The real program, release build, under Xvfb with a private PulseAudio daemon and, when
// PPM_E2E_WINDOW_MANAGER names one (openbox, icewm), a real window manager in the same X server. A test
// suite derived from MeterSession starts the session in its SetUpTestSuite and stops it in its
// TearDownTestSuite; the helpers play test signals, start the meter, photograph the screen and
// drive the pointer and keys. A second meter may run beside the first.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>

#include "display/MeterGeometry.h"

namespace ppm::test {

using namespace std::chrono_literals;

inline QString Binary(const char* path) { return QString::fromUtf8(path); }

// The settings dialog's buttons at its foot, their centres in the dialog's own area: "OK" and
// "Exit program".
inline const QPoint DialogOkCentre(217 + 32, 562 + 12);
inline const QPoint DialogExitCentre(48 + 40, 562 + 12);

// Runs a short command and answers its standard output; fails the test when it fails.
inline QString RunCommand(const QString& program, const QStringList& arguments,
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

// Polls check every 200 ms until it holds or the time is up.
inline bool WaitFor(const std::function<bool()>& check, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (check()) return true;
    QThread::msleep(200);
  }
  return check();
}

// Sends a signal to a started program. One that has ended has no id: kill(0, ...) would signal
// the test's own process group instead, so that is a failure of the test, and nothing is sent.
inline void SignalProgram(const QProcess& program, int signal) {
  const qint64 pid = program.processId();
  if (pid <= 0) {
    ADD_FAILURE() << "the program had ended before the signal " << signal;
    return;
  }
  ::kill(static_cast<pid_t>(pid), signal);
}

class MeterSession : public ::testing::Test {
 protected:
  static constexpr int BorderPx = 2;  // the meter window's margin around its surface

  // Xvfb (from the CTest entry), the private sound server, the window manager if one is asked
  // for, and an empty settings folder.
  static void StartSession() {
    // At a scale factor the meter draws its face in the screen's own pixels: the layout of a
    // meter that many times as large.
    Scale = std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR"));
    Scratch = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(Scratch->isValid());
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
    ASSERT_TRUE(line.startsWith(QStringLiteral("PULSE_SERVER=")) && !server.isEmpty())
        << line.toStdString();
    Env.insert(QStringLiteral("PULSE_SERVER"), server);
    Env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    const QString config = Scratch->filePath(QStringLiteral("config"));
    QDir().mkpath(config + QStringLiteral("/Moswick"));
    SettingsFile = config + QStringLiteral("/Moswick/Korvane.conf");
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A session's own runtime folder, as a login gives one (Qt asks for it).
    const QString runtime = Scratch->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    Env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));

    StartWindowManager();
  }

  static void StopSession() {
    StopPlayback();
    StopMeter();
    StopSecondMeter();
    if (WindowManager) {
      WindowManager->kill();
      WindowManager->waitForFinished(5000);
      WindowManager.reset();
    }
    if (!PulseDir.isEmpty()) {
      QProcess::execute(Binary(PPM_PRIVATE_PULSE), {QStringLiteral("stop"), PulseDir});
      PulseDir.clear();
    }
    Scratch.reset();
  }

  static bool UnderWindowManager() { return WindowManager != nullptr; }

  // The private sound server killed as a crash would; started again at the same address.
  static void KillSoundServer() {
    QProcess::execute(Binary(PPM_PRIVATE_PULSE), {QStringLiteral("kill"), PulseDir});
  }
  static void StartSoundServerAgain() {
    QProcess pulse;
    pulse.start(Binary(PPM_PRIVATE_PULSE), {QStringLiteral("start"), PulseDir});
    ASSERT_TRUE(pulse.waitForFinished(20000));
    ASSERT_EQ(pulse.exitCode(), 0) << pulse.readAllStandardError().toStdString();
  }

  // The settings file as text; an empty text removes it (a first start).
  static void WriteSettings(const QString& text) {
    QFile::remove(SettingsFile);
    if (text.isEmpty()) return;
    QFile file(SettingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream(&file) << text;
  }

  // A meter the tests can find and read on the screen: this size and top-left (logical pixels),
  // calibrated at -12 dBFS, kept on top, with the label strip and the -6 dB M-S law; moreLines,
  // whole "name=value" lines, add to it.
  static void WriteKnownSettings(int sizePx, int left, int top, const QString& moreLines = {}) {
    WriteSettings(
        QStringLiteral("[General]\ncal=-12\nSize=%1\nontop=1\nShowMS=1\nMsix=1\n").arg(sizePx) +
        moreLines + QStringLiteral("left=%1\ntop=%2\n").arg(left).arg(top));
  }

  // Starts the meter and waits until its window is on the screen; answers its window id.
  static QString StartMeter(const QStringList& arguments = {}) {
    Meter = std::make_unique<QProcess>();
    Meter->setProcessEnvironment(Env);
    Meter->setProcessChannelMode(QProcess::ForwardedChannels);
    Meter->start(Binary(PPM_METER), arguments);
    EXPECT_TRUE(Meter->waitForStarted(5000));
    return FindWindow(QStringLiteral("^ PPM$"));
  }

  // A second meter beside the first, a named one (--instance) as a rule; waits until its own
  // window is on the screen and answers it.
  static QString StartSecondMeter(const QStringList& arguments) {
    SecondMeter = std::make_unique<QProcess>();
    SecondMeter->setProcessEnvironment(Env);
    SecondMeter->setProcessChannelMode(QProcess::ForwardedChannels);
    SecondMeter->start(Binary(PPM_METER), arguments);
    EXPECT_TRUE(SecondMeter->waitForStarted(5000));
    return FindWindowOf(*SecondMeter, QStringLiteral("^ PPM$"));
  }

  // A close request as the session's end sends it; waits for the program to end.
  static void StopMeter() { Stop(Meter); }
  static void StopSecondMeter() { Stop(SecondMeter); }

  // The first visible window of that process whose name matches, waiting as FindWindow does.
  static QString FindWindowOf(const QProcess& process, const QString& name) {
    QString found;
    const QString pid = QString::number(process.processId());
    WaitFor([&name, &found, &pid] {
      QProcess search;
      search.setProcessEnvironment(Env);
      search.start(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--pid"), pid, QStringLiteral("--name"), name});
      search.waitForFinished(5000);
      found = QString::fromUtf8(search.readAllStandardOutput()).trimmed().split('\n').value(0);
      return !found.isEmpty();
    });
    EXPECT_FALSE(found.isEmpty()) << "no window named " << name.toStdString() << " of process "
                                  << pid.toStdString() << "; " << Situation();
    return found;
  }

  // The first visible window whose name matches, waiting at most ten seconds for it to appear.
  // xdotool's own waiting gives up with an X error when some other window goes away during its
  // search (a closing box, a window manager's frame), so the search is simply asked again.
  static QString FindWindow(const QString& name) {
    QString found;
    WaitFor([&name, &found] {
      QProcess search;
      search.setProcessEnvironment(Env);
      search.start(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
      search.waitForFinished(5000);
      found = QString::fromUtf8(search.readAllStandardOutput()).trimmed().split('\n').value(0);
      return !found.isEmpty();
    });
    EXPECT_FALSE(found.isEmpty()) << "no window named " << name.toStdString() << "; " << Situation();
    return found;
  }

  // What a failed wait saw: whether the meter still runs, and the names of the windows shown.
  static std::string Situation() {
    QString text;
    if (!Meter) {
      text = QStringLiteral("no meter started");
    } else if (Meter->state() == QProcess::NotRunning) {
      text = QStringLiteral("the meter ended with status %1").arg(Meter->exitCode());
    } else {
      text = QStringLiteral("the meter runs");
    }
    QProcess search;
    search.setProcessEnvironment(Env);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), QStringLiteral("."),
                                             QStringLiteral("getwindowname"), QStringLiteral("%@")});
    search.waitForFinished(5000);
    const QString names = QString::fromUtf8(search.readAllStandardOutput()).trimmed();
    text += QStringLiteral("; windows shown: ") +
            (names.isEmpty() ? QStringLiteral("none") : names.split('\n').join(QStringLiteral(" | ")));
    return text.toStdString();
  }

  // Whether a visible window of that name exists now.
  static bool WindowShown(const QString& name) {
    QProcess search;
    search.setProcessEnvironment(Env);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), name});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
  }

  // The top-left of a window's own area (inside any frame), in screen pixels, as the X server
  // translates it (xdotool's own figure adds a reparenting frame's offset a second time).
  static QPoint WindowPosition(const QString& window) {
    const QString info = RunCommand(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, Env);
    const QRegularExpression x(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)"));
    const QRegularExpression y(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)"));
    return {x.match(info).captured(1).toInt(), y.match(info).captured(1).toInt()};
  }

  // A window's own area, in screen pixels, where WindowPosition puts it.
  static QRect WindowArea(const QString& window) {
    const QString info = RunCommand(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}, Env);
    const QRegularExpression width(QStringLiteral("Width:\\s+(\\d+)"));
    const QRegularExpression height(QStringLiteral("Height:\\s+(\\d+)"));
    return {WindowPosition(window),
            QSize(width.match(info).captured(1).toInt(), height.match(info).captured(1).toInt())};
  }

  // Plays a square wave of the given amplitudes into the default output (the null sink, whose
  // monitor is the default input), in place of the last one.
  static void Play(int amplitudeA, int amplitudeB) {
    StopPlayback();
    Player = StartPlayer(QStringLiteral("@DEFAULT_SINK@"), SquareSignal(amplitudeA, amplitudeB));
  }

  // A sine of that frequency and peak level (dB relative to full scale) on both channels, the same
  // way.
  static void PlayTone(int frequencyHz, double levelDb) {
    StopPlayback();
    Player = StartPlayer(QStringLiteral("@DEFAULT_SINK@"),
                         QStringLiteral("tone %1 %2 120").arg(frequencyHz).arg(levelDb));
  }

  // The square wave into another output, beside what Play plays.
  static void PlayInto(const QString& sink, int amplitudeA, int amplitudeB) {
    Feed = StartPlayer(sink, SquareSignal(amplitudeA, amplitudeB));
  }

  static void StopPlayback() {
    for (std::unique_ptr<QProcess>* player : {&Player, &Feed}) {
      if (!*player) continue;
      // The shell's children (the signal generator and the player) first; a shell that has
      // ended has no id, and "pkill -P 0" would end every process whose parent is outside this
      // namespace.
      const qint64 shell = (*player)->processId();
      if (shell > 0) {
        QProcess::execute(QStringLiteral("pkill"), {QStringLiteral("-P"), QString::number(shell)});
      }
      (*player)->kill();
      (*player)->waitForFinished(5000);
      player->reset();
    }
  }

  static QImage Screenshot() {
    const QString path = Scratch->filePath(QStringLiteral("screen.png"));
    QFile::remove(path);
    RunCommand(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}, Env);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
  }

  static void Xdotool(const QStringList& arguments) {
    RunCommand(QStringLiteral("xdotool"), arguments, Env);
  }

  static void Click(QPoint at, int button) {
    Xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QString::number(button)});
  }

  static inline int Scale = 1;  // the screen's pixels per logical pixel
  static inline std::unique_ptr<QTemporaryDir> Scratch;
  static inline QProcessEnvironment Env;
  static inline QString PulseDir;
  static inline QString SettingsFile;
  static inline std::unique_ptr<QProcess> Meter;
  static inline std::unique_ptr<QProcess> SecondMeter;
  static inline std::unique_ptr<QProcess> Player;
  static inline std::unique_ptr<QProcess> Feed;
  static inline std::unique_ptr<QProcess> WindowManager;

 private:
  static void Stop(const std::unique_ptr<QProcess>& meter) {
    if (!meter) return;
    if (meter->state() != QProcess::NotRunning) {
      // It may end meanwhile: then it has no id, and nothing is sent.
      if (const qint64 pid = meter->processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGTERM);
      if (!meter->waitForFinished(10000)) {
        meter->kill();
        meter->waitForFinished(5000);
      }
    }
  }

  static QString SquareSignal(int amplitudeA, int amplitudeB) {
    return QStringLiteral("square %1 %2 120").arg(amplitudeA).arg(amplitudeB);
  }

  // Plays ppm-test-signal with these arguments (two minutes of it) into sink.
  static std::unique_ptr<QProcess> StartPlayer(const QString& sink, const QString& signal) {
    auto player = std::make_unique<QProcess>();
    player->setProcessEnvironment(Env);
    player->start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("'%1' %2 | pacat --playback --raw --format=s16le "
                                  "--rate=48000 --channels=2 --latency-msec=100 --device='%3'")
                       .arg(Binary(PPM_TEST_SIGNAL), signal, sink)});
    EXPECT_TRUE(player->waitForStarted(5000));
    return player;
  }

  static void StartWindowManager() {
    const QString name = qEnvironmentVariable("PPM_E2E_WINDOW_MANAGER");
    if (name.isEmpty()) return;
    WindowManager = std::make_unique<QProcess>();
    WindowManager->setProcessEnvironment(Env);
    const QStringList arguments =
        name == QStringLiteral("openbox") ? QStringList{QStringLiteral("--sm-disable")} : QStringList{};
    WindowManager->start(name, arguments);
    ASSERT_TRUE(WindowManager->waitForStarted(5000)) << "cannot start " << name.toStdString();
    // Up once it names itself on the root window (EWMH).
    ASSERT_TRUE(WaitFor([] {
      QProcess wmctrl;
      wmctrl.setProcessEnvironment(Env);
      wmctrl.start(QStringLiteral("wmctrl"), {QStringLiteral("-m")});
      return wmctrl.waitForFinished(5000) && wmctrl.exitCode() == 0;
    })) << name.toStdString() << " did not come up";
  }
};

}  // namespace ppm::test
