// How the real program ends, and with which status: 0 after every close (the window manager's,
// SIGTERM, SIGINT, SIGHUP, also while the sound server is gone, and the window destroyed by another
// program) and after "Exit program"; 1 after a fatal box, closed or ended by a
// signal; the position stored by a close only.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSettings>
#include <atomic>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>

#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::RunCommand;
using test::WaitFor;

enum class Ending {
  WindowManagerClose,
  Sigterm,
  Sigint,
  Sighup,
  SigtermWithTheServerGone,
  WindowDestroyed,
  ExitProgram,
  FatalBoxClosed,
  SignalDuringFatalBox
};

struct ExitCase {
  const char* Name;
  Ending How;
  int Status;
  bool PositionStored;
};

std::ostream& operator<<(std::ostream& os, const ExitCase& c) { return os << c.Name; }

// A sound server's socket where something listens and hangs up on every connection at once: a
// server that is there and refuses the meter.
class RefusingServer {
 public:
  explicit RefusingServer(const QString& path) : SocketPath(path) {
    QFile::remove(path);
    Listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::strncpy(address.sun_path, bytes.constData(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(Listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << bytes.constData();
    EXPECT_EQ(listen(Listener, 8), 0);
    Refuser = std::thread([this] {
      while (!Done) {
        const int connection = accept(Listener, nullptr, nullptr);
        if (connection >= 0) close(connection);
      }
    });
  }
  ~RefusingServer() {
    Done = true;
    shutdown(Listener, SHUT_RDWR);
    close(Listener);
    Refuser.join();
    QFile::remove(SocketPath);
  }
  RefusingServer(const RefusingServer&) = delete;
  RefusingServer& operator=(const RefusingServer&) = delete;
  const QString& Path() const { return SocketPath; }

 private:
  QString SocketPath;
  int Listener = -1;
  std::atomic<bool> Done{false};
  std::thread Refuser;
};

class ExitStatus : public test::MeterSession, public ::testing::WithParamInterface<ExitCase> {
 protected:
  static void SetUpTestSuite() { StartSession(); }
  static void TearDownTestSuite() { StopSession(); }
  void TearDown() override { StopMeter(); }

  static void Signal(int signal) { test::SignalProgram(*Meter, signal); }
};

TEST_P(ExitStatus, EndsWithItsStatus) {
  const ExitCase& c = GetParam();
  if (c.How == Ending::WindowManagerClose && !UnderWindowManager()) {
    GTEST_SKIP() << "a close from the window manager needs one";
  }
  WriteSettings(QStringLiteral("[General]\nSize=420\nleft=100\ntop=90\n"));
  const bool fatal = c.How == Ending::FatalBoxClosed || c.How == Ending::SignalDuringFatalBox;
  std::optional<RefusingServer> refusing;
  if (fatal) {
    // A sound server that is there and refuses the meter: the start-up's fatal box.
    refusing.emplace(Scratch->filePath(QStringLiteral("refusing")));
    Env.insert(QStringLiteral("PULSE_SERVER_SAVED"), Env.value(QStringLiteral("PULSE_SERVER")));
    Env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + refusing->Path());
  }
  Meter = std::make_unique<QProcess>();
  Meter->setProcessEnvironment(Env);
  Meter->setProcessChannelMode(QProcess::ForwardedChannels);
  Meter->start(QStringLiteral(PPM_METER), {});
  ASSERT_TRUE(Meter->waitForStarted(5000));
  if (fatal) Env.insert(QStringLiteral("PULSE_SERVER"), Env.value(QStringLiteral("PULSE_SERVER_SAVED")));
  const QString window = FindWindow(fatal ? QStringLiteral("Peak Programme Meter Error")
                                          : QStringLiteral("^ PPM$"));
  ASSERT_FALSE(window.isEmpty());
  QThread::msleep(300);  // the window is shown and its first paint done

  switch (c.How) {
    case Ending::WindowManagerClose:
      RunCommand(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window}, Env);
      break;
    case Ending::Sigterm: Signal(SIGTERM); break;
    case Ending::Sigint: Signal(SIGINT); break;
    case Ending::Sighup: Signal(SIGHUP); break;
    case Ending::SigtermWithTheServerGone:
      // The server crashes for good: the meter runs on without a box, reconnecting in the background.
      KillSoundServer();
      EXPECT_FALSE(Meter->waitForFinished(2000)) << "the meter ended when the server went away";
      EXPECT_FALSE(WindowShown(QStringLiteral("Peak Programme Meter Error")));
      Signal(SIGTERM);
      break;
    case Ending::WindowDestroyed:
      // Another program destroys the window (no close event, no window manager involved).
      Xdotool({QStringLiteral("windowclose"), window});
      break;
    case Ending::ExitProgram: {
      Click(WindowPosition(window) + QPoint(60, 60), 3);
      const QString dialog = FindWindow(QStringLiteral("^ Peak Programme Meter$"));
      ASSERT_FALSE(dialog.isEmpty());
      QThread::msleep(300);
      Click(WindowPosition(dialog) + test::DialogExitCentre, 1);
      break;
    }
    case Ending::FatalBoxClosed:
      // Its one button, OK, takes Return.
      Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
      Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
      break;
    case Ending::SignalDuringFatalBox: Signal(SIGTERM); break;
  }
  const bool ended = Meter->waitForFinished(10000);
  if (c.How == Ending::SigtermWithTheServerGone) StartSoundServerAgain();
  ASSERT_TRUE(ended) << "still running";
  EXPECT_EQ(Meter->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Meter->exitCode(), c.Status);
  QSettings stored(SettingsFile, QSettings::IniFormat);
  EXPECT_EQ(stored.contains(QStringLiteral("ontop")), false) << "a close writes the position only";
  if (c.PositionStored) {
    EXPECT_EQ(stored.value(QStringLiteral("left")).toInt(), 100);
    EXPECT_EQ(stored.value(QStringLiteral("top")).toInt(), 90);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ExitStatus,
    ::testing::Values(ExitCase{"WindowManagerClose", Ending::WindowManagerClose, 0, true},
                      ExitCase{"Sigterm", Ending::Sigterm, 0, true},
                      ExitCase{"Sigint", Ending::Sigint, 0, true},
                      ExitCase{"Sighup", Ending::Sighup, 0, true},
                      ExitCase{"SigtermWithTheServerGone", Ending::SigtermWithTheServerGone, 0, true},
                      ExitCase{"WindowDestroyed", Ending::WindowDestroyed, 0, true},
                      ExitCase{"ExitProgram", Ending::ExitProgram, 0, false},
                      ExitCase{"FatalBoxClosed", Ending::FatalBoxClosed, 1, false},
                      ExitCase{"SignalDuringFatalBox", Ending::SignalDuringFatalBox, 1, false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm
