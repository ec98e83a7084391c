#pragma once
// What the read pass gives where nothing readable is stored: the meter's first-run values.
#include <gtest/gtest.h>

#include "settings/Settings.h"

namespace ppm::test {

inline void ExpectFirstRunValues(const Settings& settings) {
  EXPECT_EQ(settings.CalText, "");
  EXPECT_EQ(settings.MeterSize, 420);
  EXPECT_FALSE(settings.OnTop);
  EXPECT_TRUE(settings.ShowMS);
  EXPECT_TRUE(settings.Msix);
  EXPECT_EQ(settings.StartLeft, 200);
  EXPECT_EQ(settings.StartTop, 200);
  EXPECT_EQ(settings.Source, "") << "the first run meters the default input";
  EXPECT_EQ(settings.Needles, Ballistics::Classic);
  EXPECT_FALSE(settings.TruePeakLamps);
  EXPECT_FALSE(settings.PeakReadout);
  EXPECT_FALSE(settings.Loudness) << "the loudness strip is off until it is chosen";
  EXPECT_EQ(settings.LoudnessTarget, -23) << "EBU R 128";
  EXPECT_FALSE(settings.Correlation) << "the correlation meter is off until it is chosen";
  EXPECT_FALSE(settings.Goniometer) << "the goniometer is off until it is chosen";
}

}  // namespace ppm::test
