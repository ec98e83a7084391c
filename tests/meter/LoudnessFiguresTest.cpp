// The loudness strip's numbers as text and the short-term loudness against the target, pinned to
// the texts a person reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "meter/LoudnessFigures.h"

namespace ppm {
namespace {

const std::string Minus = "\xE2\x88\x92";
const std::string Dash = "\xE2\x80\x93";

struct FigureCase {
  std::optional<double> Value;
  const char* Separator;
  std::string Signed;  // SignedFigure
  std::string Range;   // RangeFigure
};

TEST(LoudnessFiguresTest, OneDecimalATrueMinusPlusAboveZeroHeldWithin99Point9) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const FigureCase cases[] = {
      {-23.04, ".", Minus + "23.0", "0.0"},
      {-23.06, ".", Minus + "23.1", "0.0"},
      {-9.95001, ",", Minus + "10,0", "0,0"},
      {1.6, ".", "+1.6", "1.6"},
      {0.04, ".", "0.0", "0.0"},
      {-0.04, ".", "0.0", "0.0"},  // shows as zero: no sign
      {0.0, ".", "0.0", "0.0"},
      {4.25, ",", "+4,2", "4,2"},  // a binary half: the text's own rounding
      {-120.0, ".", Minus + "99.9", "0.0"},
      {250.0, ".", "+99.9", "99.9"},
      {-std::numeric_limits<double>::infinity(), ".", Minus + "99.9", "0.0"},
      {std::nullopt, ".", Dash, Dash},
      {nan, ".", Dash, Dash},
  };
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.Value ? std::to_string(*c.Value) : "none");
    EXPECT_EQ(SignedFigure(c.Value, c.Separator), c.Signed);
    EXPECT_EQ(RangeFigure(c.Value, c.Separator), c.Range);
  }
}

struct DifferenceCase {
  std::optional<double> Lufs;
  std::int32_t Target;
  std::string Difference;
};

// The difference from the value as shown, so that "I −21.4" beside a -23 target reads "+1.6".
TEST(LoudnessFiguresTest, TheDifferenceAgreesWithTheIntegratedValueAsShown) {
  const DifferenceCase cases[] = {
      {-21.44, -23, "+1.6"},      {-21.46, -23, "+1.5"},  {-23.0, -23, "0.0"},
      {-24.54, -23, Minus + "1.5"}, {-14.0, -16, "+2.0"}, {-30.0, -14, Minus + "16.0"},
      {std::nullopt, -23, ""},
  };
  for (const DifferenceCase& c : cases) {
    EXPECT_EQ(DifferenceFigure(c.Lufs, c.Target, "."), c.Difference)
        << (c.Lufs ? *c.Lufs : 0.0) << " against " << c.Target;
  }
}

struct ZoneCase {
  std::optional<double> Lufs;
  std::int32_t Target;
  TargetZone Zone;
};

// Within 1 LU of the target either way, the edges included as they are shown: -22.0 and -24.0
// stand on a -23 target, -21.9 above it and -24.1 below it; -21.96 shows as -22.0.
TEST(LoudnessFiguresTest, TheZoneIsWithin1LuOfTheTargetAsShownAboveOrBelow) {
  const ZoneCase cases[] = {
      {-23.0, -23, TargetZone::Within},  {-22.0, -23, TargetZone::Within},
      {-24.0, -23, TargetZone::Within},  {-21.96, -23, TargetZone::Within},
      {-21.94, -23, TargetZone::Above},  {-21.9, -23, TargetZone::Above},
      {-24.1, -23, TargetZone::Below},   {-24.04, -23, TargetZone::Within},
      {-10.0, -23, TargetZone::Above},   {-40.0, -23, TargetZone::Below},
      {-16.5, -16, TargetZone::Within},  {-14.0, -16, TargetZone::Above},
      {-16.0, -14, TargetZone::Below},   {-25.0, -24, TargetZone::Within},
      {std::nullopt, -23, TargetZone::Unknown},
  };
  for (const ZoneCase& c : cases) {
    EXPECT_EQ(ZoneOf(c.Lufs, c.Target), c.Zone) << (c.Lufs ? *c.Lufs : 0.0) << " against " << c.Target;
  }
}

}  // namespace
}  // namespace ppm
