#include "capture/pulse/PulseWaveInput.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include "capture/CaptureEngine.h"
#include "tests/support/ScriptedWaveInput.h"
#include "tests/capture/pulse/PrivatePulse.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::DeliveryRecorder;
using test::LostRecorder;
using test::PrivatePulse;
using test::ShownError;
using test::ThrowingErrorReporter;

// Generous: an idle null sink starts with a block of about two seconds, and CI machines are busy.
constexpr auto DeliveryTimeout = 10s;

CaptureFormat MeterFormat() {
  return CaptureFormat{WaveFormatPcm, 2, 48000, 192000, 4, 16, 0};
}

std::vector<std::byte> TestSignal(int frames) { return test::KnownSignal(12345, frames); }

// Runs the engine on the real device against a private daemon. The test thread plays the GUI
// thread: it waits for each delivery and runs what the metering cycle asks of the engine.
class PulseCaptureTest : public ::testing::Test {
 protected:
  void OpenAndStart() { OpenCapture(State, Device, Deliveries.Function(), Errors); }

  // One cycle on the next delivered buffer; its data go to Recorded. False when none came.
  bool RunCycle() {
    std::unique_ptr<CaptureBuffer> buffer = Deliveries.WaitNext(DeliveryTimeout);
    if (buffer == nullptr) return false;
    TakeBackBuffer(State, *buffer, Errors);
    LastBytesRecorded = buffer->Header.dwBytesRecorded;
    Recorded.insert(Recorded.end(), buffer->Header.lpData,
                    buffer->Header.lpData + buffer->Header.dwBytesRecorded);
    ReleaseBuffer(std::move(buffer));
    if (!State.Closing) QueueBuffer(State, Errors, CyclePrepareFailureText, CycleAddFailureText);
    if (CloseIfDrained(State)) CloseGranted = CaptureCloseQuery(State);
    return true;
  }

  // Whether the last four buffers hold anything but silence.
  bool Sounding() const {
    return std::any_of(Recorded.end() - std::min<std::size_t>(Recorded.size(), 2400 * 4), Recorded.end(),
                       [](std::byte b) { return b != std::byte{0}; });
  }
  // Runs cycles on fresh recordings until one sounds, for at most limit.
  bool SoundWithin(std::chrono::milliseconds limit) {
    Recorded.clear();
    for (auto until = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < until;) {
      if (!RunCycle()) return false;
      if (Sounding()) return true;
    }
    return false;
  }
  // Plays a known signal into the null sink of a server that has just (re)started and expects
  // the meter to record it within limit. A freshly started null sink renders its first block of
  // about two seconds before anything reaches its monitor, a private server's own start-up that a
  // real device does not share: the time counts from when its monitor brings sound.
  void ExpectSignalMeteredWithin(std::chrono::milliseconds limit, const char* since) {
    ASSERT_EQ(std::system("timeout 10 pacat --record --raw --latency-msec=10 --device=ppm_null.monitor "
                          "| head -c 4800 > /dev/null"),
              0);
    const auto back = std::chrono::steady_clock::now();
    const std::vector<std::byte> signal = TestSignal(48000);
    const std::string file = Daemon.Dir + "/signal.raw";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(signal.data()), static_cast<std::streamsize>(signal.size()));
    // A short playback latency, so that the sound reaches the sink at once.
    ChildProcess player({"pacat", "--playback", "--raw", "--format=s16le", "--rate=48000",
                         "--channels=2", "--latency-msec=20", "--device=ppm_null", file});
    Recorded.clear();
    const auto piece = signal.begin() + 4800 * BytesPerFrame;
    bool found = false;
    while (!found && std::chrono::steady_clock::now() - back < limit) {
      ASSERT_TRUE(RunCycle());
      found = std::search(Recorded.begin(), Recorded.end(), piece, piece + 64) != Recorded.end();
    }
    EXPECT_TRUE(found) << "not metered within " << limit.count() << " ms " << since;
    std::printf("metered %lld ms after the monitor brought sound, %s\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - back)
                                           .count()),
                since);
    player.Wait();
  }
  // A player of a known signal of the given seconds into the null sink, with a media player's
  // short latency.
  ChildProcess PlaySignal(int seconds) {
    const std::vector<std::byte> signal = TestSignal(48000 * seconds);
    const std::string file = Daemon.Dir + "/signal.raw";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(signal.data()), static_cast<std::streamsize>(signal.size()));
    return ChildProcess({"pacat", "--playback", "--raw", "--format=s16le", "--rate=48000",
                         "--channels=2", "--latency-msec=20", "--device=ppm_null", file});
  }

  PrivatePulse Daemon;
  DeliveryRecorder Deliveries;
  LostRecorder Lost;
  PulseWaveInput Device{Lost.Function(), {}, test::TestLoop()};
  ThrowingErrorReporter Errors;
  CaptureState State;
  std::vector<std::byte> Recorded;
  std::uint32_t LastBytesRecorded = 0;
  bool CloseGranted = false;
};

TEST_F(PulseCaptureTest, PlayedSignalComesBackBitExactInOrderInFullBuffers) {
  constexpr int SignalFrames = 24000;  // half a second
  constexpr int SkippedFrames = 2400;  // the start of a playback may not reach the monitor
  const std::vector<std::byte> signal = TestSignal(SignalFrames);
  const std::string file = Daemon.Dir + "/signal.raw";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(signal.data()), static_cast<std::streamsize>(signal.size()));

  OpenAndStart();
  ASSERT_TRUE(RunCycle()) << "no buffer came back from the running device";
  ChildProcess player({"pacat", "--playback", "--raw", "--format=s16le", "--rate=48000",
                       "--channels=2", "--device=ppm_null", file});
  ASSERT_TRUE(player.Running());

  const auto tail = signal.begin() + SkippedFrames * BytesPerFrame;
  std::optional<std::size_t> found;
  int cycles = 0;
  while (cycles < 1000 && !(found && Recorded.size() >= *found + (signal.end() - tail))) {
    ASSERT_TRUE(RunCycle()) << "the deliveries stopped";
    ++cycles;
    EXPECT_EQ(LastBytesRecorded, 2400u);
    EXPECT_EQ(State.BuffersOut, 3);
    if (!found) {
      const auto at = std::search(Recorded.begin(), Recorded.end(), tail, tail + 64);
      if (at != Recorded.end()) found = static_cast<std::size_t>(at - Recorded.begin());
    }
  }
  EXPECT_EQ(player.Wait(), 0);
  ASSERT_TRUE(found) << "the played signal never came back";
  ASSERT_GE(Recorded.size(), *found + (signal.end() - tail));
  EXPECT_TRUE(std::equal(tail, signal.end(), Recorded.begin() + static_cast<std::ptrdiff_t>(*found)))
      << "the signal came back altered or out of order";
  EXPECT_EQ(Recorded.size() % 2400, 0u);
  EXPECT_TRUE(Errors.Texts.empty());
}

TEST_F(PulseCaptureTest, ResetHandsBackEveryHeldBufferAsItsOwnDeliveryThenTheDeviceCloses) {
  OpenAndStart();
  ASSERT_TRUE(RunCycle());
  ASSERT_TRUE(RunCycle());
  ASSERT_EQ(State.BuffersOut, 3);
  const std::size_t deliveredBefore = Deliveries.DeliveryThreads().size();

  EXPECT_FALSE(CaptureCloseQuery(State));
  // Every buffer the engine counts is now delivered: some perhaps by the device's thread before
  // the reset, the rest by the reset itself on this thread.
  EXPECT_EQ(Deliveries.PendingCount(), 3u);
  const std::vector<std::thread::id> threads = Deliveries.DeliveryThreads();
  ASSERT_GT(threads.size(), deliveredBefore);
  EXPECT_EQ(threads.back(), std::this_thread::get_id());

  ASSERT_TRUE(RunCycle());
  ASSERT_TRUE(RunCycle());
  EXPECT_FALSE(CloseGranted);
  ASSERT_TRUE(RunCycle());
  EXPECT_TRUE(CloseGranted);
  EXPECT_EQ(State.WaveHandle, nullptr);
  EXPECT_EQ(Deliveries.PendingCount(), 0u) << "a delivery after the close";
  EXPECT_EQ(Deliveries.DeliveryThreads().size(), deliveredBefore + 3);
  EXPECT_TRUE(Lost.WaitFor(0ms).empty());
}

// Runs cycles for about the given time; false when the buffers stopped coming.
#define RUN_CYCLES_FOR(duration)                                                          \
  for (auto until = std::chrono::steady_clock::now() + (duration);                        \
       std::chrono::steady_clock::now() < until;)                                          \
  ASSERT_TRUE(RunCycle()) << "the buffers stopped coming"

// The server crashes and comes back while the meter records: the buffers keep coming (silence
// while it is away, at the buffer rate), the device says why, and a known signal is metered again
// within two seconds of the server's return, with nothing fatal on the way.
TEST_F(PulseCaptureTest, AServerKilledAndStartedAgainIsMeteredAgainWithinTwoSeconds) {
  OpenAndStart();
  ASSERT_TRUE(RunCycle());
  Daemon.Kill();
  RUN_CYCLES_FOR(500ms);
  EXPECT_EQ(Device.Metered().Condition, InputCondition::NoServer);
  EXPECT_EQ(Device.Metered().ConditionText, "No sound server: reconnecting");
  Recorded.clear();
  RUN_CYCLES_FOR(500ms);
  EXPECT_TRUE(std::all_of(Recorded.begin(), Recorded.end(), [](std::byte b) { return b == std::byte{0}; }));
  EXPECT_GE(Recorded.size(), 2400u * 30) << "too few silent buffers for half a second";
  EXPECT_LE(Recorded.size(), 2400u * 50) << "silent buffers faster than the buffer rate";

  Daemon.Start();
  // The stream is back as soon as the server answers again.
  const auto answered = std::chrono::steady_clock::now();
  while (Device.Metered().Condition == InputCondition::NoServer &&
         std::chrono::steady_clock::now() - answered < 1s) {
    ASSERT_TRUE(RunCycle());
  }
  EXPECT_NE(Device.Metered().Condition, InputCondition::NoServer)
      << "not reconnected within 1 s of the server's answer";
  ExpectSignalMeteredWithin(2s, "of the server's return");
  EXPECT_EQ(Device.Metered().Condition, InputCondition::Sounding);
  EXPECT_EQ(State.BuffersOut, 3);
  EXPECT_TRUE(Errors.Texts.empty());
}

// A meter started before the sound server (at login): the open goes through without a box, the
// buffers come back as silence at the buffer rate while the device says it waits, and once the
// server comes the meter records from it without being asked again.
TEST_F(PulseCaptureTest, AMeterOpenedBeforeTheServerWaitsForItAndMetersOnceItComes) {
  Daemon.Kill();
  OpenAndStart();
  EXPECT_TRUE(Errors.Texts.empty());
  EXPECT_EQ(Device.Metered().Condition, InputCondition::NoServer);
  EXPECT_EQ(Device.Metered().ConditionText, "No sound server yet: waiting for one");
  Recorded.clear();
  RUN_CYCLES_FOR(1s);
  EXPECT_TRUE(std::all_of(Recorded.begin(), Recorded.end(), [](std::byte b) { return b == std::byte{0}; }));
  EXPECT_GE(Recorded.size(), 2400u * 60) << "too few silent buffers for a second";
  EXPECT_LE(Recorded.size(), 2400u * 100) << "silent buffers faster than the buffer rate";

  // Three seconds late: past the quick attempts, into the once-a-second ones.
  RUN_CYCLES_FOR(2s);
  Daemon.Start();
  const auto started = std::chrono::steady_clock::now();
  while (Device.Metered().Condition == InputCondition::NoServer &&
         std::chrono::steady_clock::now() - started < 2s) {
    ASSERT_TRUE(RunCycle());
  }
  EXPECT_NE(Device.Metered().Condition, InputCondition::NoServer)
      << "the server was not found within 2 s of its start";
  ExpectSignalMeteredWithin(3s, "of the server's start");
  EXPECT_EQ(State.BuffersOut, 3);
  EXPECT_TRUE(Errors.Texts.empty());
}

// The server gone for good: the meter runs on in silence, and the close handshake still drains.
TEST_F(PulseCaptureTest, WithoutAServerTheBuffersComeBackAsSilenceAndTheCloseDrains) {
  OpenAndStart();
  ASSERT_TRUE(RunCycle());
  Daemon.Stop();
  RUN_CYCLES_FOR(1500ms);
  EXPECT_EQ(Device.Metered().Condition, InputCondition::NoServer);
  EXPECT_FALSE(CaptureCloseQuery(State));
  for (int drained = 0; drained < 3; ++drained) ASSERT_TRUE(RunCycle());
  EXPECT_TRUE(CloseGranted);
  EXPECT_EQ(Deliveries.PendingCount(), 0u);
}

// A suspended output: within a second the needles have only silence to show, and its sound is
// metered again once it is resumed. The PulseAudio daemon stops the monitor, so nothing arrives and
// the device says so and hands back silence itself; PipeWire's server (0.3.65) keeps the monitor
// running and delivers silence of its own, and after the resume a record stream that was on the
// monitor stays silent there (parec's too) while a new one hears the output: that part is the
// PulseAudio daemon's only.
TEST_F(PulseCaptureTest, ASuspendedOutputReadsAsSilenceUntilItIsResumed) {
  ChildProcess player = PlaySignal(15);
  OpenAndStart();
  // An idle null sink's first block takes about two seconds to reach its monitor.
  ASSERT_TRUE(SoundWithin(5s)) << "the played signal never arrived";

  ASSERT_EQ(std::system("pactl suspend-sink ppm_null 1"), 0);
  Recorded.clear();
  RUN_CYCLES_FOR(1s);
  ASSERT_GE(Recorded.size(), 2400u * 8);
  const auto lastQuarter = Recorded.end() - 2400 * 20;
  EXPECT_TRUE(std::all_of(lastQuarter, Recorded.end(), [](std::byte b) { return b == std::byte{0}; }))
      << "sound still arrives a second after the suspend";
  if (!PrivatePulse::OnPipeWire()) {
    EXPECT_EQ(Device.Metered().Condition, InputCondition::NoSound);
    EXPECT_EQ(Device.Metered().ConditionText, "No sound arrives from the input");
  }

  ASSERT_EQ(std::system("pactl suspend-sink ppm_null 0"), 0);
  if (PrivatePulse::OnPipeWire()) {
    player.Stop();
    return;
  }
  const auto resumed = std::chrono::steady_clock::now();
  EXPECT_TRUE(SoundWithin(5s)) << "no sound after the resume";
  std::printf("sound again %lld ms after the resume\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - resumed)
                                         .count()));
  EXPECT_EQ(Device.Metered().Condition, InputCondition::Sounding);
  EXPECT_EQ(State.BuffersOut, 3);
  EXPECT_TRUE(Errors.Texts.empty());
  player.Stop();
}

// The window held up for longer than the stall deadline while sound flows (on the Qt loop the
// device's events wait meanwhile): the sound that waited is metered, and no stall is told of.
TEST_F(PulseCaptureTest, AHoldUpWhileSoundFlowsIsNoStall) {
  ChildProcess player = PlaySignal(15);
  // Told in the device's loop, where the device may not be asked anything: counted only. While the
  // sound flows nothing else changes, so any word after it began is a stall told.
  std::atomic<int> told{0};
  Device.SetChangeCallback([&told] { ++told; });
  OpenAndStart();
  ASSERT_TRUE(SoundWithin(5s)) << "the played signal never arrived";
  const int toldBefore = told;
  for (int holdUp = 0; holdUp < 3; ++holdUp) {
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(SoundWithin(1s)) << "no sound after hold-up " << holdUp;
  }
  EXPECT_EQ(told, toldBefore);
  EXPECT_EQ(Device.Metered().Condition, InputCondition::Sounding);
  player.Stop();
}

TEST_F(PulseCaptureTest, DeviceOpenTwiceRefusesTheSecondOpen) {
  OpenAndStart();
  EXPECT_NE(Device.Open(MeterFormat(), [](std::unique_ptr<CaptureBuffer>) {}), WaveOk);
  EXPECT_TRUE(RunCycle()) << "the refused open disturbed the open device";
}

// No daemon at all: PULSE_SERVER points at a socket that does not exist.
class PulseWithoutServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ppm-no-pulse.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Dir = pattern;
    setenv("PULSE_SERVER", ("unix:" + Dir + "/native").c_str(), 1);
  }
  void TearDown() override {
    unlink((Dir + "/native").c_str());
    rmdir(Dir.c_str());
  }
  // A socket where PULSE_SERVER points, taking connections; -1 on failure.
  int Listen() const {
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    if (listener < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Dir + "/native";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0) {
      close(listener);
      return -1;
    }
    return listener;
  }
  std::string Dir;
};

// Nobody listens: the open goes through, waiting for a server, and the device closes cleanly.
TEST_F(PulseWithoutServerTest, WithNoServerTheOpenWaitsForOne) {
  PulseWaveInput device{{}, {}, test::TestLoop()};
  ThrowingErrorReporter errors;
  CaptureState state;
  OpenCapture(state, device, [](std::unique_ptr<CaptureBuffer>) {}, errors);
  EXPECT_NE(state.WaveHandle, nullptr);
  EXPECT_EQ(state.BuffersOut, 3);
  EXPECT_EQ(device.Metered().Condition, InputCondition::NoServer);
  EXPECT_EQ(device.Metered().ConditionText, "No sound server yet: waiting for one");
  EXPECT_EQ(device.Reset(), WaveOk);
  EXPECT_EQ(device.Close(), WaveOk);
}

// A server that takes the connection and never answers is waited for too, once the open's
// deadline has passed.
TEST_F(PulseWithoutServerTest, AServerThatNeverAnswersIsWaitedForAfterTheOpensDeadline) {
  const int listener = Listen();
  ASSERT_GE(listener, 0);
  PulseWaveInput device{{}, {}, test::TestLoop()};
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(device.Open(MeterFormat(), [](std::unique_ptr<CaptureBuffer>) {}), WaveOk);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 2s) << "gave up before its deadline";
  EXPECT_EQ(device.Metered().Condition, InputCondition::NoServer);
  EXPECT_EQ(device.Close(), WaveOk);
  close(listener);
}

// A server that is there and refuses the meter (here: it hangs up at once) is a failure of the
// open, with the box's text, as before.
TEST_F(PulseWithoutServerTest, AServerThatAnswersAndRefusesFailsTheOpen) {
  const int listener = Listen();
  ASSERT_GE(listener, 0);
  std::atomic<bool> done{false};
  std::thread refuser([listener, &done] {
    while (!done) {
      const int connection = accept(listener, nullptr, nullptr);
      if (connection >= 0) close(connection);
    }
  });
  PulseWaveInput device{{}, {}, test::TestLoop()};
  ThrowingErrorReporter errors;
  CaptureState state;
  try {
    OpenCapture(state, device, [](std::unique_ptr<CaptureBuffer>) {}, errors);
    ADD_FAILURE() << "the open went through against a refusing server";
  } catch (const ShownError& error) {
    EXPECT_EQ(error.Text, "WaveInOpen Error. Soundcard input channel may be in use by another program.");
  }
  EXPECT_EQ(state.WaveHandle, nullptr);
  done = true;
  shutdown(listener, SHUT_RDWR);
  close(listener);
  refuser.join();
}

TEST(PulseWaveInputFormat, OnlyTheMeterFormatIsAccepted) {
  PulseWaveInput device{{}, {}, test::TestLoop()};
  EXPECT_EQ(device.QueryFormat(MeterFormat()), WaveOk);
  const std::vector<CaptureFormat> others = {
      {3, 2, 48000, 192000, 4, 16, 0},     {WaveFormatPcm, 1, 48000, 96000, 2, 16, 0},
      {WaveFormatPcm, 2, 44100, 176400, 4, 16, 0}, {WaveFormatPcm, 2, 48000, 288000, 6, 24, 0},
      {WaveFormatPcm, 2, 48000, 192000, 4, 16, 2},
  };
  for (const CaptureFormat& format : others) EXPECT_EQ(device.QueryFormat(format), WaveErrBadFormat);
  EXPECT_EQ(device.Open(others[2], [](std::unique_ptr<CaptureBuffer>) {}), WaveErrBadFormat);
}

}  // namespace
}  // namespace ppm
