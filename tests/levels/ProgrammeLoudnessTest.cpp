// The programme loudness against the EBU's own test signals, made in the test from the recipes of
// EBU Tech 3341 ("EBU Mode" loudness metering, Table 1 of its minimum-requirement signals) and
// EBU Tech 3342 (loudness range, Table 1), with their tolerances. Every signal goes through four
// measurements at once: the capture's 16-bit buffers and the analysis's float frames, each into
// the exact and the histogram history. Each test records what every measurement read (gtest's
// XML output carries it), so that the histogram's binning can be read off beside the exact mode.
#include "meter/levels/ProgrammeLoudness.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/levels/ToneSequence.h"

namespace ppm {
namespace {

using test::Silence;
using test::Tone;
using test::ToneSequence;
using test::ToneStretch;

struct Path {
  const char* Name;
  LoudnessHistory History;
  bool Floats;  // the float frames, else the 16-bit capture buffers
};

constexpr Path Paths[] = {
    {"exact, buffers", LoudnessHistory::Exact, false},
    {"exact, floats", LoudnessHistory::Exact, true},
    {"histogram, buffers", LoudnessHistory::Histogram, false},
    {"histogram, floats", LoudnessHistory::Histogram, true},
};
constexpr int PathCount = 4;

// The same programme into the four measurements, a capture buffer's worth at a time. The float
// frames go in two uneven pieces per buffer, so that pieces end anywhere within the 10 ms steps
// and the 100 ms blocks.
class FourMeters {
 public:
  explicit FourMeters(int framesPerSecond = 48000) {
    for (int k = 0; k < PathCount; ++k) {
      Meters[k] = std::make_unique<ProgrammeLoudness>(SampleRate{framesPerSecond},
                                                      Paths[k].History);
    }
  }

  // afterEachBuffer(sequence) runs after every buffer's worth has reached all four. Stops at
  // the end of the sequence or at untilFrame, whichever comes first.
  template <typename Check>
  void Play(ToneSequence& sequence, Check afterEachBuffer,
            std::size_t untilFrame = static_cast<std::size_t>(-1)) {
    std::array<double, 2 * FramesPerBuffer> frames{};
    std::array<float, 2 * FramesPerBuffer> floats{};
    while (!sequence.Done() && sequence.FramesDone() < untilFrame) {
      const std::size_t wanted =
          std::min<std::size_t>(FramesPerBuffer, untilFrame - sequence.FramesDone());
      const std::size_t count = sequence.Fill(std::span(frames).first(2 * wanted));
      const auto block = test::CaptureBuffer(frames, count);
      for (std::size_t i = 0; i < 2 * count; ++i) floats[i] = static_cast<float>(frames[i]);
      const std::size_t firstPiece = std::min<std::size_t>(count, 257);
      for (int k = 0; k < PathCount; ++k) {
        if (Paths[k].Floats) {
          Meters[k]->AddFrames(std::span<const float>(floats.data(), 2 * firstPiece));
          Meters[k]->AddFrames(
              std::span<const float>(floats.data() + 2 * firstPiece, 2 * (count - firstPiece)));
        } else {
          Meters[k]->AddBuffer(block);
        }
      }
      afterEachBuffer(sequence);
    }
  }
  // Up to a time that is a whole number of buffers, so that the 16-bit path pads nothing.
  void PlayUntil(ToneSequence& sequence, double seconds) {
    Play(sequence, [](const ToneSequence&) {},
         static_cast<std::size_t>(std::llround(seconds * 48000)));
  }
  void Play(ToneSequence& sequence) {
    Play(sequence, [](const ToneSequence&) {});
  }
  void Play(std::vector<ToneStretch> stretches) {
    ToneSequence sequence(std::move(stretches));
    Play(sequence);
  }

  LoudnessReading Read(int k) const { return Meters[k]->Read(); }
  void Reset() {
    for (auto& meter : Meters) meter->Reset();
  }

 private:
  std::array<std::unique_ptr<ProgrammeLoudness>, PathCount> Meters;
};

std::string Figure(const std::optional<double>& value) {
  if (!value) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", *value);
  return text;
}

// value lies in [expected - below, expected + above].
void ExpectWithin(const std::optional<double>& value, double expected, double below,
                  double above, const std::string& what) {
  ASSERT_TRUE(value.has_value()) << what << " has no value";
  EXPECT_GE(*value, expected - below) << what;
  EXPECT_LE(*value, expected + above) << what;
}

void Record(const std::string& key, const std::optional<double>& value) {
  testing::Test::RecordProperty(key, Figure(value));
}

std::string Label(int path, const char* reading) {
  return std::string(Paths[path].Name) + ": " + reading;
}

// ---------------------------------------------------------------------------------------------
// Tech 3341, Table 1, cases 1 to 5: the integrated loudness, +/-0.1 LU; cases 1 and 2 also give
// the momentary and short-term values of the steady tone.

struct IntegratedCase {
  const char* Name;
  std::vector<ToneStretch> Signal;
  double IntegratedLufs;
  std::optional<double> SteadyLufs;  // momentary and short-term at the end, where given
};

std::vector<IntegratedCase> IntegratedCases() {
  return {
      {"Tech3341Case1", {Tone(20, -23)}, -23.0, -23.0},
      {"Tech3341Case2", {Tone(20, -33)}, -33.0, -33.0},
      {"Tech3341Case3", {Tone(10, -36), Tone(60, -23), Tone(10, -36)}, -23.0, std::nullopt},
      {"Tech3341Case4",
       {Tone(10, -72), Tone(10, -36), Tone(60, -23), Tone(10, -36), Tone(10, -72)},
       -23.0,
       std::nullopt},
      {"Tech3341Case5", {Tone(20, -26), Tone(20.1, -20), Tone(20, -26)}, -23.0, std::nullopt},
  };
}

// Test names in CTest carry the case's name, not its bytes.
void PrintTo(const IntegratedCase& c, std::ostream* out) { *out << c.Name; }

class IntegratedLoudnessTest : public testing::TestWithParam<IntegratedCase> {};

TEST_P(IntegratedLoudnessTest, ReadsTheTablesValue) {
  const IntegratedCase& c = GetParam();
  FourMeters meters;
  meters.Play(c.Signal);
  for (int k = 0; k < PathCount; ++k) {
    const LoudnessReading reading = meters.Read(k);
    Record(Label(k, "integrated"), reading.IntegratedLufs);
    ExpectWithin(reading.IntegratedLufs, c.IntegratedLufs, 0.1, 0.1, Label(k, "integrated"));
    if (c.SteadyLufs) {
      Record(Label(k, "momentary"), reading.MomentaryLufs);
      Record(Label(k, "short-term"), reading.ShortTermLufs);
      ExpectWithin(reading.MomentaryLufs, *c.SteadyLufs, 0.1, 0.1, Label(k, "momentary"));
      ExpectWithin(reading.ShortTermLufs, *c.SteadyLufs, 0.1, 0.1, Label(k, "short-term"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tech3341, IntegratedLoudnessTest, testing::ValuesIn(IntegratedCases()),
                         [](const testing::TestParamInfo<IntegratedCase>& info) {
                           return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// Tech 3341, Table 1, cases 9 and 12: tone bursts whose period is the window's length, so that
// the window's reading stays at -23.0 +/-0.1 LUFS from the time given on, read after every
// buffer.

std::vector<ToneStretch> Repeated(int times, ToneStretch first, ToneStretch second) {
  std::vector<ToneStretch> signal;
  for (int k = 0; k < times; ++k) {
    signal.push_back(first);
    signal.push_back(second);
  }
  return signal;
}

TEST(SteadyWindowTest, Tech3341Case9ShortTermStaysAtMinus23After3Seconds) {
  ToneSequence sequence(Repeated(5, Tone(1.34, -20), Tone(1.66, -30)));
  FourMeters meters;
  std::array<double, PathCount> lowest{99, 99, 99, 99};
  std::array<double, PathCount> highest{-99, -99, -99, -99};
  meters.Play(sequence, [&](const ToneSequence& s) {
    if (s.SecondsDone() <= 3.0) return;
    for (int k = 0; k < PathCount; ++k) {
      const std::optional<double> value = meters.Read(k).ShortTermLufs;
      ASSERT_TRUE(value.has_value()) << Label(k, "short-term") << " at " << s.SecondsDone();
      lowest[k] = std::min(lowest[k], *value);
      highest[k] = std::max(highest[k], *value);
    }
  });
  for (int k = 0; k < PathCount; ++k) {
    Record(Label(k, "short-term lowest"), lowest[k]);
    Record(Label(k, "short-term highest"), highest[k]);
    EXPECT_GE(lowest[k], -23.1) << Label(k, "short-term");
    EXPECT_LE(highest[k], -22.9) << Label(k, "short-term");
  }
}

TEST(SteadyWindowTest, Tech3341Case12MomentaryStaysAtMinus23After1Second) {
  ToneSequence sequence(Repeated(25, Tone(0.18, -20), Tone(0.22, -30)));
  FourMeters meters;
  std::array<double, PathCount> lowest{99, 99, 99, 99};
  std::array<double, PathCount> highest{-99, -99, -99, -99};
  meters.Play(sequence, [&](const ToneSequence& s) {
    if (s.SecondsDone() <= 1.0) return;
    for (int k = 0; k < PathCount; ++k) {
      const std::optional<double> value = meters.Read(k).MomentaryLufs;
      ASSERT_TRUE(value.has_value()) << Label(k, "momentary") << " at " << s.SecondsDone();
      lowest[k] = std::min(lowest[k], *value);
      highest[k] = std::max(highest[k], *value);
    }
  });
  for (int k = 0; k < PathCount; ++k) {
    Record(Label(k, "momentary lowest"), lowest[k]);
    Record(Label(k, "momentary highest"), highest[k]);
    EXPECT_GE(lowest[k], -23.1) << Label(k, "momentary");
    EXPECT_LE(highest[k], -22.9) << Label(k, "momentary");
  }
}

// ---------------------------------------------------------------------------------------------
// Tech 3341, Table 1, cases 10 and 13: one tone of the window's length at -23 dBFS after 0 to
// 19 steps of silence (0.15 s for the 3 s window, 0.02 s for the 400 ms one), then 1 s of
// silence: the highest value reads -23.0 +/-0.1 LUFS wherever the tone falls.

struct HighestCase {
  const char* Name;
  double ToneSeconds;
  double SilenceStepSeconds;
  std::optional<double> LoudnessReading::*Highest;
};

void PrintTo(const HighestCase& c, std::ostream* out) { *out << c.Name; }

class HighestWindowTest : public testing::TestWithParam<HighestCase> {};

TEST_P(HighestWindowTest, ReadsMinus23WhereverTheToneFalls) {
  const HighestCase& c = GetParam();
  for (int variant = 1; variant <= 20; ++variant) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    FourMeters meters;
    meters.Play({Silence((variant - 1) * c.SilenceStepSeconds), Tone(c.ToneSeconds, -23),
                 Silence(1.0)});
    for (int k = 0; k < PathCount; ++k) {
      const std::optional<double> value = meters.Read(k).*c.Highest;
      Record(Label(k, "variant ") + std::to_string(variant), value);
      ExpectWithin(value, -23.0, 0.1, 0.1, Label(k, "highest"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tech3341, HighestWindowTest,
    testing::Values(HighestCase{"Case10ShortTerm", 3.0, 0.15, &LoudnessReading::MaxShortTermLufs},
                    HighestCase{"Case13Momentary", 0.4, 0.02, &LoudnessReading::MaxMomentaryLufs}),
    [](const testing::TestParamInfo<HighestCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// Tech 3342, Table 1, cases 1 to 4: the loudness range of 20 s steps of tone, +/-1 LU.

struct RangeCase {
  const char* Name;
  std::vector<ToneStretch> Signal;
  double RangeLu;
};

std::vector<RangeCase> RangeCases() {
  return {
      {"Tech3342Case1", {Tone(20, -20), Tone(20, -30)}, 10.0},
      {"Tech3342Case2", {Tone(20, -20), Tone(20, -15)}, 5.0},
      {"Tech3342Case3", {Tone(20, -40), Tone(20, -20)}, 20.0},
      {"Tech3342Case4",
       {Tone(20, -50), Tone(20, -35), Tone(20, -20), Tone(20, -35), Tone(20, -50)},
       15.0},
  };
}

void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.Name; }

class LoudnessRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(LoudnessRangeTest, ReadsTheTablesValue) {
  const RangeCase& c = GetParam();
  FourMeters meters;
  meters.Play(c.Signal);
  for (int k = 0; k < PathCount; ++k) {
    const std::optional<double> range = meters.Read(k).RangeLu;
    Record(Label(k, "range"), range);
    ExpectWithin(range, c.RangeLu, 1.0, 1.0, Label(k, "range"));
  }
}

INSTANTIATE_TEST_SUITE_P(Tech3342, LoudnessRangeTest, testing::ValuesIn(RangeCases()),
                         [](const testing::TestParamInfo<RangeCase>& info) {
                           return std::string(info.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// True peak, with Tech 3341's tolerance of +0.2/-0.4 dB: a 997 Hz sine at -0.5 dBFS, whose
// samples come close to its crests; and a tone at a quarter of the rate whose samples all fall
// 3 dB below its crests (phase 45 degrees), which only an oversampled peak sees.

struct TruePeakCase {
  const char* Name;
  double FrequencyHz;
  double StartPhase;
  double PeakDbfs;
};

void PrintTo(const TruePeakCase& c, std::ostream* out) { *out << c.Name; }

class TruePeakTest : public testing::TestWithParam<TruePeakCase> {};

TEST_P(TruePeakTest, ReadsTheCrestsNotTheSamples) {
  const TruePeakCase& c = GetParam();
  ToneSequence sequence({Tone(1.0, c.PeakDbfs)}, 48000, c.FrequencyHz, c.StartPhase);
  FourMeters meters;
  meters.Play(sequence);
  for (int k = 0; k < PathCount; ++k) {
    const std::optional<double> peak = meters.Read(k).TruePeakDbtp;
    Record(Label(k, "true peak"), peak);
    ExpectWithin(peak, c.PeakDbfs, 0.4, 0.2, Label(k, "true peak"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sines, TruePeakTest,
    testing::Values(TruePeakCase{"At997HzMinusHalfDb", 997.0, 0.0, -0.5},
                    TruePeakCase{"AtQuarterRateBetweenSamples", 12000.0, std::numbers::pi / 4,
                                 -6.0}),
    [](const testing::TestParamInfo<TruePeakCase>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// What is undefined stays empty, in every measurement.

struct Expected {
  bool Momentary, ShortTerm, Integrated, Range, TruePeak, MaxMomentary, MaxShortTerm;
};

void ExpectDefined(const LoudnessReading& r, const Expected& e, const std::string& what) {
  EXPECT_EQ(r.MomentaryLufs.has_value(), e.Momentary) << what << ": momentary";
  EXPECT_EQ(r.ShortTermLufs.has_value(), e.ShortTerm) << what << ": short-term";
  EXPECT_EQ(r.IntegratedLufs.has_value(), e.Integrated) << what << ": integrated";
  EXPECT_EQ(r.RangeLu.has_value(), e.Range) << what << ": range";
  EXPECT_EQ(r.TruePeakDbtp.has_value(), e.TruePeak) << what << ": true peak";
  EXPECT_EQ(r.MaxMomentaryLufs.has_value(), e.MaxMomentary) << what << ": highest momentary";
  EXPECT_EQ(r.MaxShortTermLufs.has_value(), e.MaxShortTerm) << what << ": highest short-term";
}

TEST(UndefinedReadingTest, EachValueWaitsForItsWindowToFill) {
  struct Stage {
    double UntilSeconds;
    Expected Defined;
  };
  constexpr Stage Stages[] = {
      {0.0, {false, false, false, false, false, false, false}},
      {0.3875, {false, false, false, false, true, false, false}},  // no 400 ms yet
      {0.4125, {true, false, true, false, true, true, false}},
      {2.9875, {true, false, true, false, true, true, false}},     // just short of 3 s
      {3.0125, {true, true, true, true, true, true, true}},
  };
  ToneSequence sequence({Tone(4.0, -23)});
  FourMeters meters;
  for (const Stage& stage : Stages) {
    meters.PlayUntil(sequence, stage.UntilSeconds);
    for (int k = 0; k < PathCount; ++k) {
      ExpectDefined(meters.Read(k), stage.Defined,
                    std::string(Paths[k].Name) + " at " + std::to_string(stage.UntilSeconds));
    }
  }
}

TEST(UndefinedReadingTest, DigitalSilenceReadsNothing) {
  FourMeters meters;
  meters.Play({Silence(5.0)});
  for (int k = 0; k < PathCount; ++k) {
    ExpectDefined(meters.Read(k), {false, false, false, false, false, false, false},
                  Paths[k].Name);
  }
}

// Under the -70 LUFS absolute gate (BS.1770-4's, which integrated and range apply to their
// blocks) no window reads as a loudness either: a 1 kHz tone at -75 dBFS reads -75 LUFS and is
// shown as nothing, though the highest windows keep what it reached; at -69 dBFS it reads as
// before.
TEST(UndefinedReadingTest, AProgrammeUnderTheGateReadsOnlyItsPeakAndHighestWindows) {
  FourMeters meters;
  meters.Play({Tone(5.0, -75)});
  for (int k = 0; k < PathCount; ++k) {
    const LoudnessReading reading = meters.Read(k);
    ExpectDefined(reading, {false, false, false, false, true, true, true}, Paths[k].Name);
    ExpectWithin(reading.MaxMomentaryLufs, -75.0, 0.5, 0.5, Label(k, "highest momentary"));
  }
  FourMeters above;
  above.Play({Tone(5.0, -69)});
  for (int k = 0; k < PathCount; ++k) {
    const LoudnessReading reading = above.Read(k);
    ExpectDefined(reading, {true, true, true, true, true, true, true}, Paths[k].Name);
    ExpectWithin(reading.MomentaryLufs, -69.0, 0.1, 0.1, Label(k, "momentary"));
    ExpectWithin(reading.ShortTermLufs, -69.0, 0.1, 0.1, Label(k, "short-term"));
  }
}

// When the sound stops, the windows hold the K-weighting's decaying tail (thousands of dB below
// full scale) until they empty: no reading shows it. Each window reads nothing from the moment its
// loudness falls under the gate: a -23 dBFS tone's 400 ms window falls under -70 LUFS once less
// than 8 us of the tone is left in it (-23 + 10 log10(8e-6 / 0.4) = -70), so 400 ms after the stop;
// the 3 s window 3 s after it.
TEST(UndefinedReadingTest, TheWindowsReadNothingOnceTheirLoudnessFallsUnderTheGate) {
  FourMeters meters;
  ToneSequence sequence({Tone(4.0, -23), Silence(4.0)});
  const double stop = 4.0;
  meters.Play(sequence, [&](const ToneSequence& played) {
    const double t = played.SecondsDone();
    for (int k = 0; k < PathCount; ++k) {
      const LoudnessReading reading = meters.Read(k);
      const std::string at = std::string(Paths[k].Name) + " at " + std::to_string(t);
      for (const auto& window : {reading.MomentaryLufs, reading.ShortTermLufs}) {
        if (window) {
          EXPECT_GE(*window, -70.0) << at;
        }
      }
      const bool momentaryHolds = t >= 0.4 && t < stop + 0.39;
      const bool shortTermHolds = t >= 3.0 && t < stop + 2.99;
      if (momentaryHolds || t >= stop + 0.4 + 0.0125) {
        EXPECT_EQ(reading.MomentaryLufs.has_value(), momentaryHolds) << at;
      }
      if (shortTermHolds || t >= stop + 3.0 + 0.0125) {
        EXPECT_EQ(reading.ShortTermLufs.has_value(), shortTermHolds) << at;
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// A click on the live strip: the programme starts again, the windows read on.

TEST(ResetTest, StartsTheProgrammeAgainAndKeepsTheWindowsReading) {
  FourMeters meters;
  // 10.0125 s: the reset falls a quarter into a 10 ms step.
  meters.Play({Tone(10.0125, -20)});
  meters.Reset();
  for (int k = 0; k < PathCount; ++k) {
    const LoudnessReading reading = meters.Read(k);
    ExpectDefined(reading, {true, true, false, false, false, false, false}, Paths[k].Name);
    ExpectWithin(reading.MomentaryLufs, -20.0, 0.1, 0.1, Label(k, "momentary"));
    ExpectWithin(reading.ShortTermLufs, -20.0, 0.1, 0.1, Label(k, "short-term"));
  }
  meters.Play({Tone(10.0, -30)});
  for (int k = 0; k < PathCount; ++k) {
    const LoudnessReading reading = meters.Read(k);
    Record(Label(k, "integrated"), reading.IntegratedLufs);
    Record(Label(k, "range"), reading.RangeLu);
    ExpectWithin(reading.IntegratedLufs, -30.0, 0.1, 0.1, Label(k, "integrated"));
    ExpectWithin(reading.RangeLu, 0.0, 0.1, 0.1, Label(k, "range"));
    ExpectWithin(reading.TruePeakDbtp, -30.0, 0.4, 0.2, Label(k, "true peak"));
    // Only windows wholly after the reset count: none that still held the -20 dBFS tone.
    ExpectWithin(reading.MaxMomentaryLufs, -30.0, 0.1, 0.1, Label(k, "highest momentary"));
    ExpectWithin(reading.MaxShortTermLufs, -30.0, 0.1, 0.1, Label(k, "highest short-term"));
  }
}

// A reset starts the programme's measurement afresh, but the momentary and short-term windows are
// the last 400 ms and 3 s whatever was clicked: through the reset, through the second after it
// (while the measurement from before still gives the windows' steps) and after it, they read what
// a measurement never reset reads, step for step. The programme changes level at the first reset,
// which falls within a 10 ms step; a second reset, where one is made, falls within that second.
struct ResetTimes {
  const char* Name;
  std::vector<double> Seconds;  // when the resets come, in the programme's time
};

class WindowsAcrossResetsTest : public testing::TestWithParam<ResetTimes> {};

TEST_P(WindowsAcrossResetsTest, ReadAsWithoutAReset) {
  const std::vector<double>& resets = GetParam().Seconds;
  const std::vector<ToneStretch> programme = {Tone(4.0125, -20), Tone(1.3, -30), Tone(4.0, -26)};
  ToneSequence once(programme);
  ProgrammeLoudness reset(SampleRate{48000}, LoudnessHistory::Histogram);
  ProgrammeLoudness untouched(SampleRate{48000}, LoudnessHistory::Histogram);
  std::array<double, 2 * FramesPerBuffer> frames{};
  std::size_t nextReset = 0;
  int compared = 0;
  while (!once.Done()) {
    // Up to the next reset or a buffer's worth, whichever comes first.
    std::size_t wanted = FramesPerBuffer;
    if (nextReset < resets.size()) {
      const auto at = static_cast<std::size_t>(std::llround(resets[nextReset] * 48000));
      wanted = std::min(wanted, at - once.FramesDone());
    }
    const std::size_t count = once.Fill(std::span(frames).first(2 * wanted));
    const std::vector<float> floats(frames.begin(), frames.begin() + 2 * count);
    reset.AddFrames(floats);
    untouched.AddFrames(floats);
    if (nextReset < resets.size() &&
        once.FramesDone() == static_cast<std::size_t>(std::llround(resets[nextReset] * 48000))) {
      reset.Reset();
      ++nextReset;
    }
    const LoudnessReading a = reset.Read();
    const LoudnessReading b = untouched.Read();
    ASSERT_EQ(a.MomentaryLufs.has_value(), b.MomentaryLufs.has_value()) << once.SecondsDone();
    ASSERT_EQ(a.ShortTermLufs.has_value(), b.ShortTermLufs.has_value()) << once.SecondsDone();
    if (a.MomentaryLufs) {
      ASSERT_NEAR(*a.MomentaryLufs, *b.MomentaryLufs, 1e-6)
          << "momentary at " << once.SecondsDone();
    }
    if (a.ShortTermLufs) {
      ASSERT_NEAR(*a.ShortTermLufs, *b.ShortTermLufs, 1e-6)
          << "short-term at " << once.SecondsDone();
      ++compared;
    }
  }
  EXPECT_EQ(nextReset, resets.size());
  EXPECT_GT(compared, 480) << "the windows were compared through the resets and after";
  // And what they read is the programme's: the last 400 ms and 3 s of the -26 dBFS tone.
  ExpectWithin(reset.Read().MomentaryLufs, -26.0, 0.1, 0.1, "momentary at the end");
  ExpectWithin(reset.Read().ShortTermLufs, -26.0, 0.1, 0.1, "short-term at the end");
}

void PrintTo(const ResetTimes& c, std::ostream* out) { *out << c.Name; }

INSTANTIATE_TEST_SUITE_P(
    Clicks, WindowsAcrossResetsTest,
    testing::Values(ResetTimes{"One", {4.0125}}, ResetTimes{"TwoWithinASecond", {4.0125, 4.6}},
                    ResetTimes{"TwoSecondsApart", {4.0125, 6.0}}),
    [](const testing::TestParamInfo<ResetTimes>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------
// A and B each count once, with BS.1770's weight of 1: a tone on one channel reads 3 dB below
// the same tone on both. And the rate is the one given: a 44.1 kHz programme reads the same.

TEST(ChannelTest, EachRecordedChannelCountsOnce) {
  const std::vector<ToneStretch> Signals[] = {
      {ToneStretch{20.0, -23.0, std::nullopt}},
      {ToneStretch{20.0, std::nullopt, -23.0}},
  };
  for (const auto& signal : Signals) {
    FourMeters meters;
    meters.Play(signal);
    for (int k = 0; k < PathCount; ++k) {
      ExpectWithin(meters.Read(k).IntegratedLufs, -26.01, 0.1, 0.1, Label(k, "integrated"));
    }
  }
}

// Of more channels, each with its weight from ITU-R BS.1770-4's Table 3: a 1 kHz tone at -23 dBFS
// on the third of three channels reads -26.01 LUFS at the weight 1 (as on one of two), 10 lg 1.41
// = 1.49 dB more as a surround channel, and nothing as the LFE, which the sum leaves out; the
// true peak is the tone's crest whichever channel carries it. The loudest window's end lies where
// the tone has filled it, 0.4 s and 3 s in.
struct WeightCase {
  LoudnessWeight Weight;
  std::optional<double> Lufs;
};

TEST(ChannelTest, EachOfManyChannelsCountsWithItsWeight) {
  constexpr WeightCase Cases[] = {
      {LoudnessWeight::Full, -26.01},
      {LoudnessWeight::Surround, -26.01 + 1.49},
      {LoudnessWeight::Excluded, std::nullopt},
  };
  constexpr int Rate = 48000;
  for (const WeightCase& c : Cases) {
    const std::array<LoudnessWeight, 3> weights{LoudnessWeight::Full, LoudnessWeight::Full,
                                                c.Weight};
    ProgrammeLoudness loudness(SampleRate{Rate}, LoudnessHistory::Exact, weights);
    std::vector<float> frames(3 * Rate);
    for (std::size_t k = 0; k < Rate; ++k) {
      frames[3 * k + 2] = static_cast<float>(
          std::pow(10.0, -23.0 / 20.0) *
          std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(k) / Rate));
    }
    for (int second = 0; second < 5; ++second) loudness.AddFrames(frames);
    loudness.Finish();
    const LoudnessReading reading = loudness.Read();
    ASSERT_EQ(reading.IntegratedLufs.has_value(), c.Lufs.has_value());
    if (c.Lufs) {
      EXPECT_NEAR(*reading.IntegratedLufs, *c.Lufs, 0.02);
      EXPECT_NEAR(*reading.MaxMomentaryEndSeconds, 0.4, 0.1);
      EXPECT_NEAR(*reading.MaxShortTermEndSeconds, 3.0, 0.1);
    }
    ASSERT_TRUE(reading.TruePeakDbtp.has_value());
    EXPECT_NEAR(*reading.TruePeakDbtp, -23.0, 0.01);
  }
}

TEST(RateTest, AProgrammeAt44100HzReadsTheSame) {
  ToneSequence sequence({Tone(20, -23)}, 44100);
  FourMeters meters(44100);
  meters.Play(sequence);
  for (int k = 0; k < PathCount; ++k) {
    const LoudnessReading reading = meters.Read(k);
    ExpectWithin(reading.IntegratedLufs, -23.0, 0.1, 0.1, Label(k, "integrated"));
    ExpectWithin(reading.MomentaryLufs, -23.0, 0.1, 0.1, Label(k, "momentary"));
    ExpectWithin(reading.ShortTermLufs, -23.0, 0.1, 0.1, Label(k, "short-term"));
  }
}

// ---------------------------------------------------------------------------------------------
// Failures say what went wrong.

std::string MessageOf(int framesPerSecond) {
  try {
    ProgrammeLoudness loudness(SampleRate{framesPerSecond}, LoudnessHistory::Histogram);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST(FailureTest, ARateTheMeasurementCannotTakeIsRefusedWithAText) {
  EXPECT_EQ(MessageOf(3000000),
            "Cannot start the loudness measurement at 3000000 frames per second: libebur128 "
            "does not take that rate, or memory ran out");
  EXPECT_EQ(MessageOf(50),
            "Cannot measure loudness at 50 frames per second: it needs at least 100");
  EXPECT_EQ(MessageOf(0), "Cannot measure loudness at 0 frames per second: it needs at least 100");
}

TEST(FailureTest, FloatFramesMustComeInWholeFrames) {
  ProgrammeLoudness loudness(SampleRate{48000}, LoudnessHistory::Exact);
  const float samples[3] = {0.1f, 0.2f, 0.3f};
  try {
    loudness.AddFrames(samples);
    FAIL() << "three samples were taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(),
                 "Float frames come as pairs of A and B: 3 samples are no whole number of frames");
  }
  const std::array<LoudnessWeight, 3> three{LoudnessWeight::Full, LoudnessWeight::Full,
                                            LoudnessWeight::Full};
  ProgrammeLoudness surround(SampleRate{48000}, LoudnessHistory::Exact, three);
  const float four[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_THROW(surround.AddFrames(four), std::invalid_argument) << "four samples of three channels";
}

// ---------------------------------------------------------------------------------------------
// The meter gives libebur128 a capture's 16-bit samples as floats over 32768, the form the true
// peak reads too: the library K-weights them into the very doubles it makes of the shorts, so
// every 10 ms window reads the same, bit for bit, as if the shorts had been given.

TEST(FeedTest, SixteenBitSamplesAsFloatsWeightAsTheShortsDo) {
  struct Release {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
  };
  using State = std::unique_ptr<ebur128_state, Release>;
  const State shorts(ebur128_init(2, 48000, EBUR128_MODE_M));
  const State floats(ebur128_init(2, 48000, EBUR128_MODE_M));
  ASSERT_TRUE(shorts && floats);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::array<short, 2 * 480> s{};
  std::array<float, 2 * 480> f{};
  for (int step = 0; step < 300; ++step) {
    // Full-scale noise, quiet noise, then silence: every range of the samples.
    const int scale = step < 100 ? 1 : step < 200 ? 1000 : 0;
    for (std::size_t k = 0; k < s.size(); ++k) {
      s[k] = static_cast<short>(scale == 0 ? 0 : sample(random) / scale);
      f[k] = static_cast<float>(s[k]) / 32768.0F;
    }
    ASSERT_EQ(ebur128_add_frames_short(shorts.get(), s.data(), 480), EBUR128_SUCCESS);
    ASSERT_EQ(ebur128_add_frames_float(floats.get(), f.data(), 480), EBUR128_SUCCESS);
    double fromShorts = 0.0;
    double fromFloats = 0.0;
    ebur128_loudness_window(shorts.get(), 10, &fromShorts);
    ebur128_loudness_window(floats.get(), 10, &fromFloats);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(fromShorts), std::bit_cast<std::uint64_t>(fromFloats))
        << "step " << step << ": " << fromShorts << " against " << fromFloats;
  }
}

}  // namespace
}  // namespace ppm
