// The real program started on what a hand-edited or damaged settings file and an impatient session
// give it: sizes far outside any screen, a settings path that is a FIFO, and close requests from the
// first moments of the start. Each gives a meter a person can see, reach and close, at a cost no
// larger than a screen's.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFileInfo>
#include <csignal>

#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using test::Binary;
using test::RunCommand;

class HostileStart : public test::MeterSession {
 protected:
  static void SetUpTestSuite() { StartSession(); }
  static void TearDownTestSuite() { StopSession(); }
  void TearDown() override { StopMeter(); }

  // The most memory the meter's process has held, in MiB (the kernel's high-water mark).
  static double PeakMemoryMiB() {
    QFile status(QStringLiteral("/proc/%1/status").arg(Meter->processId()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QRegularExpression peak(QStringLiteral("VmHWM:\\s+(\\d+) kB"));
    return peak.match(QString::fromLatin1(status.readAll())).captured(1).toDouble() / 1024.0;
  }

  // Whether the process catches SIGTERM yet: its handler is in place (the kernel's SigCgt mask).
  static bool CatchesSigterm() {
    QFile status(QStringLiteral("/proc/%1/status").arg(Meter->processId()));
    if (!status.open(QIODevice::ReadOnly)) return false;
    const QRegularExpression caught(QStringLiteral("SigCgt:\\s+([0-9a-f]+)"));
    const qulonglong mask = caught.match(QString::fromLatin1(status.readAll())).captured(1).toULongLong(nullptr, 16);
    return (mask & (1ULL << (SIGTERM - 1))) != 0;
  }

  static int EndWithSigterm() {
    test::SignalProgram(*Meter, SIGTERM);
    EXPECT_TRUE(Meter->waitForFinished(10000)) << "SIGTERM did not end the meter";
    EXPECT_EQ(Meter->exitStatus(), QProcess::NormalExit);
    return Meter->exitCode();
  }
};

struct SizeCase {
  const char* Name;
  const char* Size;
  int Width;  // the window's
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) { return os << c.Name; }

class StoredSize : public HostileStart, public ::testing::WithParamInterface<SizeCase> {};

// The screen is 1280 pixels wide. The largest meter's pictures are the screen's own size at most:
// far below the gigabytes a 30000-pixel meter took, and the meter still closes on SIGTERM.
TEST_P(StoredSize, GivesAWindowAPersonCanSeeAtAScreensCost) {
  WriteSettings(QStringLiteral("[General]\nSize=%1\nleft=0\ntop=0\n").arg(QString::fromLatin1(GetParam().Size)));
  const QString window = StartMeter();
  ASSERT_FALSE(window.isEmpty());
  QThread::msleep(500);  // a few buffers drawn
  EXPECT_EQ(WindowArea(window).size().width(), GetParam().Width);
  const double peak = PeakMemoryMiB();
  std::printf("Size=%s: window %d wide, peak memory %.1f MiB\n", GetParam().Size,
              WindowArea(window).size().width(), peak);
  EXPECT_LT(peak, 120.0);
  EXPECT_EQ(EndWithSigterm(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, StoredSize,
                         ::testing::Values(SizeCase{"TheLargest", "2147483647", 1280},
                                           SizeCase{"WiderThanTheScreen", "30000", 1280},
                                           SizeCase{"TheScreensWidth", "1280", 1280},
                                           SizeCase{"Zero", "0", 50},
                                           SizeCase{"TheMostNegative", "-2147483648", 50}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A FIFO at the settings path would block a reader for ever: the meter starts on the fallbacks,
// and the close says, as for any refused write, that the position could not be stored.
TEST_F(HostileStart, ASettingsPathThatIsAFifoStartsTheMeterAndTheCloseSaysTheWriteFailed) {
  WriteSettings({});
  ASSERT_EQ(::mkfifo(QFile::encodeName(SettingsFile).constData(), 0600), 0);
  const QString window = StartMeter();
  ASSERT_FALSE(window.isEmpty()) << "the start hangs on the FIFO";
  EXPECT_EQ(WindowArea(window).size().width(), 420);
  test::SignalProgram(*Meter, SIGTERM);
  const QString box = FindWindow(QStringLiteral("^PPM$"));
  ASSERT_FALSE(box.isEmpty()) << "no box about the refused write";
  Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
  Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(Meter->waitForFinished(10000));
  EXPECT_EQ(Meter->exitCode(), 0);
  EXPECT_FALSE(QFileInfo(SettingsFile).isFile()) << "the FIFO was replaced";
  QFile::remove(SettingsFile);
}

// A close request at any moment of the start, from the first instructions of main on (before them
// the dynamic loader maps the libraries, and no program can catch a signal yet): the meter ends
// with status 0, never killed by the signal; before its window exists it stores nothing.
TEST_F(HostileStart, ATerminationSignalAtAnyMomentOfTheStartEndsTheMeterWithZero) {
  for (const int delayMs : {0, 5, 20, 50, 100, 250}) {
    SCOPED_TRACE(delayMs);
    WriteSettings({});
    Meter = std::make_unique<QProcess>();
    Meter->setProcessEnvironment(Env);
    Meter->setProcessChannelMode(QProcess::ForwardedChannels);
    Meter->start(Binary(PPM_METER), {});
    ASSERT_TRUE(Meter->waitForStarted(5000));
    for (int polls = 0; !CatchesSigterm(); ++polls) {
      ASSERT_LT(polls, 50000) << "the meter never caught SIGTERM";
      QThread::usleep(200);
    }
    if (delayMs > 0) QThread::msleep(static_cast<unsigned long>(delayMs));
    EXPECT_EQ(EndWithSigterm(), 0);
    if (delayMs == 0) {
      EXPECT_FALSE(QFileInfo::exists(SettingsFile)) << "stored before a window existed";
    }
  }
}

}  // namespace
}  // namespace ppm
