// The read and write passes over an in-memory store that records every operation and can refuse
// a write.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "tests/support/RecordingSettingsStore.h"
#include "tests/settings/FirstRunValues.h"

namespace ppm {
namespace {

using RecordingBackend = test::RecordingSettingsStore;

Settings Confirmed() {
  Settings settings;
  settings.CalText = " -20";
  settings.MeterSize = 300;
  settings.OnTop = false;
  settings.ShowMS = false;
  settings.Msix = true;
  settings.Source = "@DEFAULT_MONITOR@";
  settings.Needles = Ballistics::IecIIa;
  settings.TruePeakLamps = true;
  settings.PeakReadout = true;
  settings.Loudness = true;
  settings.LoudnessTarget = -16;
  settings.Correlation = true;
  settings.Goniometer = false;
  return settings;
}

const std::vector<std::string> AllWrites = {
    "write cal",  "write ontop",  "write Msix",       "write ShowMS",
    "write Size", "write left",   "write top",        "write Source",
    "write Ballistics", "write OverLamps", "write PeakReadout", "write Loudness",
    "write LoudnessTarget", "write Correlation", "write Goniometer"};

TEST(WriteSettings, WritesEveryValueInTheirOrderFromTheWindowPosition) {
  RecordingBackend store;
  Settings settings = Confirmed();
  settings.StartLeft = 11;
  settings.StartTop = 12;
  WriteSettings(settings, store, -1200, 640);

  std::vector<std::string> expected = {"open"};
  expected.insert(expected.end(), AllWrites.begin(), AllWrites.end());
  expected.push_back("close");
  EXPECT_EQ(store.Log, expected);
  EXPECT_EQ(store.Texts, (std::map<std::string, std::string>{{"cal", " -20"},
                                                             {"Source", "@DEFAULT_MONITOR@"},
                                                             {"Ballistics", "iec-iia"},
                                                             {"OverLamps", "true"}}));
  EXPECT_EQ(store.Integers, (std::map<std::string, std::int32_t>{{"ontop", 0},
                                                                 {"Msix", 1},
                                                                 {"ShowMS", 0},
                                                                 {"Size", 300},
                                                                 {"left", -1200},
                                                                 {"top", 640},
                                                                 {"PeakReadout", 1},
                                                                 {"Loudness", 1},
                                                                 {"LoudnessTarget", -16},
                                                                 {"Correlation", 1},
                                                                 {"Goniometer", 0}}));
}

TEST(WriteSettings, AnUnopenedKeyDoesNotStopThePass) {
  RecordingBackend store;
  store.OpenSucceeds = false;
  WriteSettings(Confirmed(), store, 1, 2);
  EXPECT_EQ(store.Integers.size(), 11U);
  EXPECT_EQ(store.Log.back(), "close");
}

TEST(WritePosition, WritesLeftThenTopAlone) {
  RecordingBackend store;
  WritePosition(store, 5000, -3);
  EXPECT_EQ(store.Log, (std::vector<std::string>{"open", "write left", "write top", "close"}));
  EXPECT_EQ(store.Integers, (std::map<std::string, std::int32_t>{{"left", 5000}, {"top", -3}}));
}

class RefusedWrite : public testing::TestWithParam<std::size_t> {};

TEST_P(RefusedWrite, EndsThePassNamingTheValueAndLeavesEarlierWritesStanding) {
  const std::size_t refused = GetParam();
  const std::string name = AllWrites[refused].substr(std::string("write ").size());
  RecordingBackend store;
  store.RefusedName = name;
  try {
    WriteSettings(Confirmed(), store, 7, 8);
    FAIL() << "no error for a refused " << name;
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()), "Failed to set data for '" + name + "'");
  }
  std::vector<std::string> expected = {"open"};
  expected.insert(expected.end(), AllWrites.begin(), AllWrites.begin() + refused);
  expected.push_back("refuse " + name);
  expected.push_back("close");
  EXPECT_EQ(store.Log, expected);
  EXPECT_EQ(store.Texts.size() + store.Integers.size(), refused);
}

INSTANTIATE_TEST_SUITE_P(EachValue, RefusedWrite, testing::Range<std::size_t>(0, 15));

TEST(WritePosition, ARefusedLeftWritesNoTop) {
  RecordingBackend store;
  store.RefusedName = "left";
  EXPECT_THROW(WritePosition(store, 1, 2), SettingsError);
  EXPECT_EQ(store.Log, (std::vector<std::string>{"open", "refuse left", "close"}));
}

TEST(ReadSettings, AnEmptyKeyGivesTheFirstRunValuesInReadOrder) {
  RecordingBackend store;
  Settings settings;
  ReadSettings(settings, store);
  test::ExpectFirstRunValues(settings);
  EXPECT_EQ(store.Log, (std::vector<std::string>{"open", "read cal", "read Size", "read OnTop",
                                                 "read ShowMS", "read Msix", "read left",
                                                 "read top", "read Source", "read Ballistics",
                                                 "read OverLamps", "read PeakReadout",
                                                 "read Loudness", "read LoudnessTarget",
                                                 "read Correlation", "read Goniometer", "close"}));
}

TEST(ReadSettings, AKeyThatCannotBeOpenedGivesEveryFallbackNotAZeroWidth) {
  RecordingBackend store;
  store.OpenSucceeds = false;
  store.Integers["Size"] = 600;
  Settings settings;
  settings.CalText = "stale";
  ReadSettings(settings, store);
  test::ExpectFirstRunValues(settings);
  EXPECT_EQ(store.Log, (std::vector<std::string>{"open", "close"}));
}

TEST(ReadSettings, TakesStoredValuesAndAnyNonZeroNumberAsTrue) {
  RecordingBackend store;
  store.Texts["cal"] = "  -18.5";
  store.Texts["Source"] = "alsa_input.usb-Interface-00.analog-stereo";
  store.Integers = {{"Size", 5000}, {"OnTop", -7}, {"ShowMS", 0},
                    {"Msix", 0},    {"left", -1200}, {"top", 2147483647}};
  Settings settings;
  ReadSettings(settings, store);
  EXPECT_EQ(settings.CalText, "  -18.5");
  EXPECT_EQ(settings.MeterSize, 5000);
  EXPECT_TRUE(settings.OnTop);
  EXPECT_FALSE(settings.ShowMS);
  EXPECT_FALSE(settings.Msix);
  EXPECT_EQ(settings.StartLeft, -1200);
  EXPECT_EQ(settings.StartTop, 2147483647);
  EXPECT_EQ(settings.Source, "alsa_input.usb-Interface-00.analog-stereo");
}

// The choices stored by name: a name the meter does not know (a newer meter's, a typing slip, a
// different case) starts the meter as on a first run rather than failing.
struct StoredChoice {
  const char* Ballistics;
  const char* OverLamps;
  ppm::Ballistics Needles;
  bool TruePeakLamps;
};

class StoredChoices : public testing::TestWithParam<StoredChoice> {};

TEST_P(StoredChoices, ReadAsTheirNamesSayAndUnknownNamesAsTheFirstRun) {
  const StoredChoice& c = GetParam();
  RecordingBackend store;
  store.Texts["Ballistics"] = c.Ballistics;
  store.Texts["OverLamps"] = c.OverLamps;
  Settings settings;
  ReadSettings(settings, store);
  EXPECT_EQ(settings.Needles, c.Needles);
  EXPECT_EQ(settings.TruePeakLamps, c.TruePeakLamps);
}

INSTANTIATE_TEST_SUITE_P(
    Names, StoredChoices,
    testing::Values(StoredChoice{"classic", "sample", Ballistics::Classic, false},
                    StoredChoice{"iec-iia", "true", Ballistics::IecIIa, true},
                    StoredChoice{"IEC-IIA", "True", Ballistics::Classic, false},
                    StoredChoice{"din-45406", "", Ballistics::Classic, false},
                    StoredChoice{"", "truepeak", Ballistics::Classic, false}));

// The loudness target is one of the four the dialog offers; any other stored number, or a target
// stored as text, measures against EBU R 128's -23 LUFS. The strip's switch is a flag like the
// others.
TEST(ReadSettings, TakesAKnownLoudnessTargetAndReadsAnyOtherAsMinus23) {
  struct Case {
    std::optional<std::int32_t> StoredTarget;
    std::int32_t Target;
  };
  const Case cases[] = {{-23, -23}, {-24, -24}, {-16, -16}, {-14, -14}, {std::nullopt, -23},
                        {-20, -23}, {0, -23},   {23, -23},  {-230, -23}, {-2147483647 - 1, -23}};
  for (const Case& c : cases) {
    RecordingBackend store;
    if (c.StoredTarget) store.Integers["LoudnessTarget"] = *c.StoredTarget;
    store.Integers["Loudness"] = 7;
    Settings settings;
    settings.LoudnessTarget = -14;
    ReadSettings(settings, store);
    EXPECT_EQ(settings.LoudnessTarget, c.Target) << "stored " << c.StoredTarget.value_or(1);
    EXPECT_TRUE(settings.Loudness);
  }
  RecordingBackend textual;
  textual.Texts["LoudnessTarget"] = "-16";
  Settings settings;
  ReadSettings(settings, textual);
  EXPECT_EQ(settings.LoudnessTarget, -23) << "a text is no stored target";
}

// A position is stored only when both of its values read as numbers; the pass closes the key
// whatever it found.
TEST(PositionStored, NeedsLeftAndTopBothReadable) {
  struct Case {
    bool Opens;
    std::map<std::string, std::int32_t> Integers;
    std::map<std::string, std::string> Texts;
    bool Stored;
  };
  const Case cases[] = {
      {true, {}, {}, false},
      {true, {{"left", 10}, {"top", -20}}, {}, true},
      {true, {{"left", 0}}, {}, false},
      {true, {{"top", 0}}, {}, false},
      {true, {{"left", 5}}, {{"top", "5"}}, false},  // a text is no position
      {true, {{"Size", 600}, {"ontop", 1}}, {{"cal", "-12"}}, false},
      {false, {{"left", 10}, {"top", 20}}, {}, false},
  };
  for (const Case& c : cases) {
    RecordingBackend store;
    store.OpenSucceeds = c.Opens;
    store.Integers = c.Integers;
    store.Texts = c.Texts;
    EXPECT_EQ(PositionStored(store), c.Stored) << "case " << (&c - cases);
    EXPECT_EQ(store.Log.front(), "open");
    EXPECT_EQ(store.Log.back(), "close");
  }
}

}  // namespace
}  // namespace ppm
