// The choice of input against a private daemon with two null sinks and a null source, all real:
// where the record stream goes for each choice, what comes back in the buffers, how it follows the
// default output, what happens when the metered source goes away, and the volume it reads at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureEngine.h"
#include "capture/pulse/PulseWaveInput.h"
#include "capture/pulse/SourceList.h"
#include "tests/capture/pulse/PrivatePulse.h"
#include "tests/support/ScriptedWaveInput.h"

namespace ppm {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::DeliveryRecorder;
using test::LostRecorder;
using test::PrivatePulse;
using test::ThrowingErrorReporter;

// Runs a command with the private daemon's PULSE_SERVER and answers its standard output.
std::string Shell(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    std::array<char, 512> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) output += chunk.data();
    pclose(pipe);
  }
  return output;
}

// The name of the source the one record stream is on, from `pactl list short source-outputs`.
std::string StreamSource() {
  std::istringstream outputs(Shell("pactl list short source-outputs"));
  std::string index;
  std::string sourceIndex;
  if (!(outputs >> index >> sourceIndex)) return {};
  std::istringstream sources(Shell("pactl list short sources"));
  std::string line;
  while (std::getline(sources, line)) {
    std::istringstream fields(line);
    std::string number;
    std::string name;
    fields >> number >> name;
    if (number == sourceIndex) return name;
  }
  return {};
}

// Polls check every 10 ms for at most limit; answers how long it took, or nothing.
std::optional<std::chrono::milliseconds> Within(std::chrono::milliseconds limit,
                                                const std::function<bool()>& check) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - start < limit) {
    if (check()) {
      return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                   start);
    }
    test::LetRun(10ms);
  }
  return std::nullopt;
}

class SourceChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Besides the script's ppm_null (the default output, its monitor the default source): a second
    // output and a microphone-like source, which becomes the default input.
    OtherModule = Shell("pactl load-module module-null-sink sink_name=ppm_other rate=48000 "
                      "format=s16le channels=2 sink_properties=device.description=Other");
    // A second input: a null source on the PulseAudio daemon; PipeWire's PulseAudio server has
    // none, and a null node made a virtual source stands for it there.
    MicModule = PrivatePulse::OnPipeWire()
                    ? Shell("pactl load-module module-null-sink sink_name=ppm_mic "
                            "media.class=Audio/Source/Virtual channel_map=front-left,front-right "
                            "sink_properties=device.description=Mic")
                    : Shell("pactl load-module module-null-source source_name=ppm_mic rate=48000 "
                            "format=s16le channels=2 description=Mic");
    ASSERT_FALSE(OtherModule.empty());
    ASSERT_FALSE(MicModule.empty());
    MicModule.erase(MicModule.find_last_not_of("\n") + 1);
    Shell("pactl set-default-source ppm_mic");
  }

  void Open(const std::string& choice) {
    Device.Choose(choice);
    OpenCapture(State, Device, Deliveries.Function(), Errors);
  }

  // One buffer through the engine as the metering cycle handles it; its bytes go to Recorded.
  bool Cycle() {
    auto buffer = Deliveries.WaitNext(10s);
    if (buffer == nullptr) return false;
    TakeBackBuffer(State, *buffer, Errors);
    Recorded.insert(Recorded.end(), buffer->Header.lpData,
                    buffer->Header.lpData + buffer->Header.dwBytesRecorded);
    ReleaseBuffer(std::move(buffer));
    QueueBuffer(State, Errors, CyclePrepareFailureText, CycleAddFailureText);
    return true;
  }

  void Play(const std::string& sink, const std::vector<std::byte>& signal, const char* name) {
    const std::string file = Daemon.Dir + "/" + name + ".raw";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(signal.data()), static_cast<std::streamsize>(signal.size()));
    Players.emplace_back(std::make_unique<ChildProcess>(std::vector<std::string>{
        "pacat", "--playback", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
        "--device=" + sink, file}));
  }

  bool RecordedHolds(const std::vector<std::byte>& signal) const {
    const auto piece = signal.begin() + 4800 * BytesPerFrame;  // past a playback's first frames
    return std::search(Recorded.begin(), Recorded.end(), piece, piece + 256) != Recorded.end();
  }

  PrivatePulse Daemon;
  std::string OtherModule;
  std::string MicModule;
  DeliveryRecorder Deliveries;
  LostRecorder Lost;
  PulseWaveInput Device{Lost.Function(), {}, test::TestLoop()};
  ThrowingErrorReporter Errors;
  CaptureState State;
  std::vector<std::byte> Recorded;
  std::vector<std::unique_ptr<ChildProcess>> Players;
};

struct ChoiceCase {
  const char* Name;
  std::string Choice;
  std::string Source;  // where the stream must be
};

std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.Name; }

const ChoiceCase Choices[] = {
    {"DefaultInput", "", "ppm_mic"},
    {"Playback", "@DEFAULT_MONITOR@", "ppm_null.monitor"},
    {"OtherOutputsMonitor", "ppm_other.monitor", "ppm_other.monitor"},
    {"NamedInput", "ppm_mic", "ppm_mic"},
};

class EachChoice : public SourceChoiceTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Opened on a choice, the stream is there; moved to every other choice, it follows within a
// second and the buffers keep coming.
TEST_P(EachChoice, PutsTheStreamOnItsSourceAtTheOpenAndWhenChosenLater) {
  Open(GetParam().Choice);
  ASSERT_TRUE(Cycle());
  EXPECT_TRUE(Within(2s, [] { return StreamSource() == GetParam().Source; }))
      << "at the open: " << StreamSource();
  for (const ChoiceCase& next : Choices) {
    if (next.Choice == GetParam().Choice) continue;
    Device.Choose(next.Choice);
    const auto moved = Within(1s, [&next] { return StreamSource() == next.Source; });
    EXPECT_TRUE(moved) << "to " << next.Name << ": " << StreamSource();
    if (moved) std::printf("moved to %s in %lld ms\n", next.Name, static_cast<long long>(moved->count()));
    ASSERT_TRUE(Cycle()) << "the buffers stopped after the move to " << next.Name;
    EXPECT_EQ(State.BuffersOut, 3);
  }
  EXPECT_TRUE(Errors.Texts.empty());
}

INSTANTIATE_TEST_SUITE_P(Choices, EachChoice, ::testing::ValuesIn(Choices),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SourceChoiceTest, AChosenOutputsMonitorBringsItsSignalBitExactAndNotTheOthers) {
  Open("ppm_other.monitor");
  ASSERT_TRUE(Cycle());
  const std::vector<std::byte> wanted = test::KnownSignal(1, 24000);
  const std::vector<std::byte> other = test::KnownSignal(2, 24000);
  Play("ppm_other", wanted, "wanted");
  Play("ppm_null", other, "other");
  for (int cycles = 0; cycles < 400 && !RecordedHolds(wanted); ++cycles) ASSERT_TRUE(Cycle());
  EXPECT_TRUE(RecordedHolds(wanted)) << "the chosen output's signal never came back";
  EXPECT_FALSE(RecordedHolds(other)) << "the other output's signal came back";
  const auto piece = wanted.begin() + 4800 * BytesPerFrame;
  const auto at = std::search(Recorded.begin(), Recorded.end(), piece, piece + 256);
  ASSERT_NE(at, Recorded.end());
  const auto length = std::min<std::ptrdiff_t>(Recorded.end() - at, wanted.end() - piece);
  EXPECT_TRUE(std::equal(at, at + length, piece)) << "altered on the way";
}

TEST_F(SourceChoiceTest, PlaybackFollowsTheDefaultOutputWithinASecond) {
  Open("@DEFAULT_MONITOR@");
  ASSERT_TRUE(Cycle());
  ASSERT_TRUE(Within(2s, [] { return StreamSource() == "ppm_null.monitor"; }));
  Shell("pactl set-default-sink ppm_other");
  const auto followed = Within(1s, [] { return StreamSource() == "ppm_other.monitor"; });
  ASSERT_TRUE(followed) << StreamSource();
  std::printf("followed the default output in %lld ms\n", static_cast<long long>(followed->count()));
  EXPECT_TRUE(Within(1s, [this] { return Device.Metered().MonitorOf == "Other"; }));
  ASSERT_TRUE(Cycle());
}

// A metered source that goes away (an interface unplugged): the server moves the stream to its
// fallback, the meter keeps recording with no loss reported, and says what stands in.
TEST_F(SourceChoiceTest, UnloadingTheMeteredSourceKeepsTheMeterRunningOnTheFallback) {
  Open("ppm_mic");
  ASSERT_TRUE(Cycle());
  ASSERT_TRUE(Within(2s, [] { return StreamSource() == "ppm_mic"; }));
  Shell("pactl unload-module " + MicModule);
  for (int cycles = 0; cycles < 20; ++cycles) ASSERT_TRUE(Cycle()) << "the buffers stopped";
  EXPECT_TRUE(Lost.WaitFor(100ms).empty()) << "a loss was reported";
  EXPECT_TRUE(Within(1s, [this] {
    const MeteredSource metered = Device.Metered();
    return metered.Known && metered.Fallback && metered.ChosenName == "ppm_mic";
  }));
  EXPECT_NE(Device.Metered().Name, "ppm_mic");
  // Gone, it is still named as the input row named it while it was there.
  EXPECT_EQ(Device.Metered().ChosenDescription, "Mic");
}

// The standing choices name what they record now: the server's default source, and the default
// output whose monitor "Playback" records; both follow the server's defaults.
TEST_F(SourceChoiceTest, TheDeviceNamesWhatTheDefaultInputAndPlaybackRecordNow) {
  Open("");
  ASSERT_TRUE(Cycle());
  ASSERT_TRUE(Within(1s, [this] { return !Device.Metered().PlaybackDescription.empty(); }));
  EXPECT_EQ(Device.Metered().DefaultInputDescription, "Mic");
  Shell("pactl set-default-sink ppm_other");
  EXPECT_TRUE(Within(1s, [this] { return Device.Metered().PlaybackDescription == "Other"; }))
      << Device.Metered().PlaybackDescription;
}

TEST_F(SourceChoiceTest, AStoredSourceThatIsNotThereOpensOnTheFallback) {
  Open("alsa_input.usb-Unplugged-00");
  ASSERT_TRUE(Cycle());
  EXPECT_TRUE(Within(1s, [this] {
    const MeteredSource metered = Device.Metered();
    return metered.Known && metered.Fallback && metered.ChosenName == "alsa_input.usb-Unplugged-00";
  }));
  EXPECT_EQ(StreamSource(), "ppm_mic") << "the server's default input stands in";
}

TEST_F(SourceChoiceTest, AVolumeBelowFullShowsAndIsSetBackToFull) {
  Open("ppm_mic");
  ASSERT_TRUE(Cycle());
  Shell("pactl set-source-volume ppm_mic 50%");
  ASSERT_TRUE(Within(1s, [this] { return Device.Metered().VolumePercent == 50; }))
      << Device.Metered().VolumePercent;
  // 50 % on the server's cubic scale: 60 * log10(0.5) = -18.06 dB.
  EXPECT_NEAR(Device.Metered().VolumeDb, -18.06, 0.01);
  Shell("pactl set-source-mute ppm_mic 1");
  ASSERT_TRUE(Within(1s, [this] { return Device.Metered().Muted; }));
  Device.SetFullVolume();
  EXPECT_TRUE(Within(1s, [this] {
    const MeteredSource metered = Device.Metered();
    return metered.VolumePercent == 100 && !metered.Muted;
  }));
  EXPECT_NE(Shell("pactl get-source-volume ppm_mic").find("100%"), std::string::npos);
}

TEST_F(SourceChoiceTest, TheListNamesEverySourceWithItsDescription) {
  std::vector<SoundSource> sources;
  std::string error;
  ASSERT_TRUE(ListSoundSources(sources, error)) << error;
  const auto has = [&sources](const std::string& name, const std::string& description, bool monitor) {
    return std::any_of(sources.begin(), sources.end(), [&](const SoundSource& source) {
      return source.Name == name && source.Description == description && source.IsMonitor == monitor;
    });
  };
  EXPECT_TRUE(has("ppm_mic", "Mic", false));
  EXPECT_TRUE(has("ppm_other.monitor", "Monitor of Other", true));
  EXPECT_EQ(sources.size(), 3u);
}

TEST(SourceListWithoutAServerTest, SaysThatNoServerAnswers) {
  setenv("PULSE_SERVER", "unix:/nonexistent/ppm-no-server", 1);
  std::vector<SoundSource> sources;
  std::string error;
  EXPECT_FALSE(ListSoundSources(sources, error));
  EXPECT_EQ(error.rfind("no sound server answers", 0), 0u) << error;
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace ppm

namespace ppm {
namespace {

// The real program's --list-sources and --source, against the same private daemon.
class SourceCommandLine : public SourceChoiceTest {
 protected:
  // Runs the program with arguments, no display; answers its output then "status=<n>".
  static std::string Meter(const std::string& arguments, const std::string& environment = {}) {
    return Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + environment + " '" PPM_METER "' " +
                 arguments + " 2>&1; echo status=$?");
  }
};

struct SourceRun {
  const char* Name;
  std::string Arguments;
  std::string Environment;
  std::vector<std::string> Lines;  // every line the program prints, the status last
};

std::ostream& operator<<(std::ostream& os, const SourceRun& run) { return os << run.Name; }

class SourceRuns : public SourceCommandLine, public ::testing::WithParamInterface<SourceRun> {};

TEST_P(SourceRuns, PrintAndEndWithTheirStatus) {
  std::istringstream output(Meter(GetParam().Arguments, GetParam().Environment));
  std::vector<std::string> lines;
  for (std::string line; std::getline(output, line);) lines.push_back(line);
  std::vector<std::string> expected = GetParam().Lines;
  // The servers describe the first null sink in their own words.
  for (std::string& line : expected) {
    if (PrivatePulse::OnPipeWire() && line == "ppm_null.monitor\tMonitor of Null Output") {
      line = "ppm_null.monitor\tMonitor of PPM null sink";
    }
  }
  EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SourceRuns,
    ::testing::Values(
        SourceRun{"ListSources", "--list-sources", "",
                  {"ppm_null.monitor\tMonitor of Null Output", "ppm_other.monitor\tMonitor of Other",
                   "ppm_mic\tMic", "status=0"}},
        SourceRun{"ListSourcesWithoutAServer", "--list-sources",
                  "PULSE_SERVER=unix:/nonexistent/ppm-no-server",
                  {"ppm-meter: no sound server answers (Connection refused)", "status=1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

// --source meters that source for this run: the stream is on it while the stored choice is left
// as it was.
TEST_F(SourceCommandLine, SourceMetersTheNamedSourceForThisRun) {
  const std::string config = Daemon.Dir + "/config";
  Shell("mkdir -p '" + config + "/Moswick'");
  ChildProcess meter({"env", "QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + config, PPM_METER,
                      "--source", "ppm_other.monitor"});
  EXPECT_TRUE(Within(5s, [] { return StreamSource() == "ppm_other.monitor"; })) << StreamSource();
  // This meter alone: the same test may run at the same time against another server or loop.
  EXPECT_EQ(meter.Terminate(), 0);
  // A meter ended before its window was shown stores nothing at all: no file is no choice stored.
  EXPECT_EQ(Shell("cat '" + config + "/Moswick/Korvane.conf' 2>/dev/null | grep -c '^Source='"), "0\n");
}

}  // namespace
}  // namespace ppm
