#include "core/Calibration.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

namespace ppm {
namespace {

struct ParseCase {
  const char* Text;
  const char* Separator;
  bool Ok;
  double Value;
};

// Test names stay plain ASCII: a tab or a byte of a UTF-8 sequence is written as \xNN.
std::string Printable(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += Hex[byte >> 4];
      out += Hex[byte & 0xF];
    }
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const ParseCase& c) {
  return os << '"' << Printable(c.Text) << "\" with \"" << Printable(c.Separator) << '"';
}

class ParseCalibrationTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseCalibrationTest, ReadsValueOrFails) {
  const ParseCase& c = GetParam();
  const CalibrationReading reading = ParseCalibration(c.Text, c.Separator);
  EXPECT_EQ(reading.Ok, c.Ok);
  EXPECT_EQ(reading.Value, c.Value);  // exact: the nearest double, or 0 on failure
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, ParseCalibrationTest,
    testing::Values(
        ParseCase{"-12", ".", true, -12.0}, ParseCase{" -12", ".", true, -12.0},
        ParseCase{"-12  ", ".", true, -12.0}, ParseCase{"   -20.5   ", ".", true, -20.5},
        ParseCase{"+3", ".", true, 3.0}, ParseCase{"1e1", ".", true, 10.0},
        ParseCase{"1E", ".", true, 1.0}, ParseCase{"1E+", ".", true, 1.0},
        ParseCase{"1e-", ".", true, 1.0}, ParseCase{"2E-1", ".", true, 0.2},
        ParseCase{".", ".", true, 0.0}, ParseCase{"-.", ".", true, 0.0},
        ParseCase{".e5", ".", true, 0.0}, ParseCase{"12.", ".", true, 12.0},
        ParseCase{".5", ".", true, 0.5}, ParseCase{"-0.1", ".", true, -0.1},
        ParseCase{"007", ".", true, 7.0},
        // Correct rounding from the full digit string, not from a truncated prefix.
        ParseCase{"9007199254740993", ".", true, 9007199254740992.0},
        ParseCase{"9007199254740993.000000000001", ".", true, 9007199254740994.0},
        ParseCase{"0.1000000000000000055511151231257827021181583404541015625", ".", true, 0.1},
        // The double range: too large fails (below), too small is zero.
        ParseCase{"1E308", ".", true, 1e308}, ParseCase{"0.001E311", ".", true, 1e308},
        ParseCase{"1E-400", ".", true, 0.0}, ParseCase{"-1E-400", ".", true, 0.0},
        ParseCase{"1000E-330", ".", true, 0.0},
        ParseCase{"4.9E-324", ".", true, std::numeric_limits<double>::denorm_min()},
        // Leading zeros keep the exponent below its read limit however many there are.
        ParseCase{"1e0000000002", ".", true, 100.0},
        ParseCase{"0e999", ".", true, 0.0}, ParseCase{"0e4999", ".", true, 0.0},
        ParseCase{"1e-4999", ".", true, 0.0},
        ParseCase{"-12,5", ",", true, -12.5}, ParseCase{",5", ",", true, 0.5},
        ParseCase{",", ",", true, 0.0}, ParseCase{"1,5e1", ",", true, 15.0},
        // A separator of more than one byte (U+066B, Arabic decimal separator).
        ParseCase{"1\xD9\xAB" "25", "\xD9\xAB", true, 1.25}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, ParseCalibrationTest,
    testing::Values(
        ParseCase{"", ".", false, 0.0}, ParseCase{" ", ".", false, 0.0},
        ParseCase{"-", ".", false, 0.0}, ParseCase{"+", ".", false, 0.0},
        ParseCase{"- 12", ".", false, 0.0}, ParseCase{"\t-12", ".", false, 0.0},
        ParseCase{"-12\t", ".", false, 0.0}, ParseCase{"12abc", ".", false, 0.0},
        ParseCase{"1,5", ".", false, 0.0}, ParseCase{"1.5", ",", false, 0.0},
        ParseCase{"1.000,5", ",", false, 0.0}, ParseCase{"1.5.2", ".", false, 0.0},
        ParseCase{"--1", ".", false, 0.0}, ParseCase{"1 2", ".", false, 0.0},
        ParseCase{"E5", ".", false, 0.0}, ParseCase{"1e 5", ".", false, 0.0},
        ParseCase{"1e5e", ".", false, 0.0}, ParseCase{"0x10", ".", false, 0.0},
        ParseCase{"inf", ".", false, 0.0}, ParseCase{"nan", ".", false, 0.0},
        ParseCase{"1\xD9", "\xD9\xAB", false, 0.0},
        ParseCase{"1E400", ".", false, 0.0}, ParseCase{"-1E400", ".", false, 0.0},
        ParseCase{"1.8E308", ".", false, 0.0}, ParseCase{"100000E305", ".", false, 0.0},
        ParseCase{"1e500", ".", false, 0.0},
        // The exponent's fourth digit is left over once it has reached 500.
        ParseCase{"0e5000", ".", false, 0.0}, ParseCase{"0e9999", ".", false, 0.0},
        ParseCase{"1e-5000", ".", false, 0.0}));

// Puts the C library's numeric locale (and the locale search path) back however the test ends.
class NumericLocaleGuard {
 public:
  NumericLocaleGuard() : Previous(std::setlocale(LC_NUMERIC, nullptr)) {
    // The build's own compiled locale; glibc reads LOCPATH at every setlocale.
    setenv("LOCPATH", PPM_TEST_LOCALE_DIR, 1);
  }
  ~NumericLocaleGuard() {
    std::setlocale(LC_NUMERIC, Previous.c_str());
    unsetenv("LOCPATH");
  }
  NumericLocaleGuard(const NumericLocaleGuard&) = delete;
  NumericLocaleGuard& operator=(const NumericLocaleGuard&) = delete;

 private:
  std::string Previous;
};

// The toolkit sets the C library's numeric locale from the environment; with a comma locale
// strtod would read "-12.5" as -12 and printf would write "4,5". The calibration must not notice.
TEST(ParseCalibrationLocaleTest, IgnoresTheCLibraryNumericLocale) {
  const NumericLocaleGuard guard;
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8",
                                "de_DE"};
  const char* found = nullptr;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr) {
      found = name;
      break;
    }
  }
  // The build compiles de_DE.UTF-8 for this test; without a comma locale it checks nothing.
  ASSERT_NE(found, nullptr) << "no comma locale: none of de_DE, fr_FR, nl_NL is installed or "
                               "compiled by the build";
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << found;

  const CalibrationReading dot = ParseCalibration("-12.5", ".");
  EXPECT_TRUE(dot.Ok);
  EXPECT_EQ(dot.Value, -12.5);
  const CalibrationReading comma = ParseCalibration("-12,5", ",");
  EXPECT_TRUE(comma.Ok);
  EXPECT_EQ(comma.Value, -12.5);
  EXPECT_FALSE(ParseCalibration("-12,5", ".").Ok);
  EXPECT_EQ(HeadroomText(-12.5, "."), "4.5 dB");
  EXPECT_EQ(HeadroomText(-8.0001, "."), "9.99999999997669E-5 dB");
}

struct HeadroomCase {
  double Value;
  const char* Separator;
  const char* Text;
};

std::ostream& operator<<(std::ostream& os, const HeadroomCase& c) {
  return os << c.Value << " with \"" << c.Separator << '"';
}

class HeadroomTextTest : public testing::TestWithParam<HeadroomCase> {};

TEST_P(HeadroomTextTest, WritesFifteenDigitsAndDb) {
  const HeadroomCase& c = GetParam();
  EXPECT_EQ(HeadroomText(c.Value, c.Separator), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, HeadroomTextTest,
    testing::Values(HeadroomCase{-12.0, ".", "4 dB"}, HeadroomCase{-20.0, ".", "12 dB"},
                    HeadroomCase{0.0, ".", "-8 dB"}, HeadroomCase{-12.5, ".", "4.5 dB"},
                    HeadroomCase{-8.0, ".", "0 dB"}, HeadroomCase{-0.1, ".", "-7.9 dB"},
                    HeadroomCase{1e20, ".", "-1E20 dB"},
                    HeadroomCase{-8.0001, ".", "9.99999999997669E-5 dB"},
                    HeadroomCase{-12.5, ",", "4,5 dB"},
                    HeadroomCase{-8.0001, ",", "9,99999999997669E-5 dB"}));

INSTANTIATE_TEST_SUITE_P(
    Notation, HeadroomTextTest,
    testing::Values(
        // The fixed range ends at 10^15 and at 0.0001 (v = -2^-10 and -2^-14 here).
        HeadroomCase{-1000000000000007.0, ".", "999999999999999 dB"},
        HeadroomCase{-1000000000000008.0, ".", "1E15 dB"},
        HeadroomCase{-7.9990234375, ".", "-0.0009765625 dB"},
        HeadroomCase{-7.99993896484375, ".", "-6.103515625E-5 dB"},
        HeadroomCase{-1e300, ".", "1E300 dB"}, HeadroomCase{0.1, ".", "-8.1 dB"},
        HeadroomCase{-8.5, ".", "0.5 dB"}, HeadroomCase{-28.25, ",", "20,25 dB"},
        // The smallest headroom there is: one step of the double below -8.
        HeadroomCase{-8.000000000000002, ".", "1.77635683940025E-15 dB"}));

// v lies exactly half-way at the sixteenth digit: the half goes away from zero, where
// round-half-even on the binary value would keep ...344.
INSTANTIATE_TEST_SUITE_P(
    HalvesAwayFromZero, HeadroomTextTest,
    testing::Values(HeadroomCase{-123456789012352.5, ".", "123456789012345 dB"},
                    HeadroomCase{123456789012336.5, ".", "-123456789012345 dB"},
                    HeadroomCase{-123456789012353.5, ".", "123456789012346 dB"},
                    HeadroomCase{-1000000000000007.5, ".", "1E15 dB"}));

struct DivisorCase {
  double Value;
  CalibrationDivisor Divisor;
};

std::ostream& operator<<(std::ostream& os, const DivisorCase& c) { return os << c.Value; }

class CalibrationDivisorTest : public testing::TestWithParam<DivisorCase> {};

TEST_P(CalibrationDivisorTest, MapsValueToDivisor) {
  EXPECT_EQ(ComputeCalibrationDivisor(GetParam().Value), GetParam().Divisor);
}

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr CalibrationDivisor LargestDivisor = std::numeric_limits<CalibrationDivisor>::max();

INSTANTIATE_TEST_SUITE_P(
    Table, CalibrationDivisorTest,
    testing::Values(DivisorCase{-12, 13}, DivisorCase{0, 50}, DivisorCase{-20, 5},
                    DivisorCase{-18, 6}, DivisorCase{-14, 10}, DivisorCase{6, 100},
                    DivisorCase{20, 501}));

// Rounding to the nearest divisor, away from the minimum: 1.5014 and 1.4980, 2.5032 and 2.4975.
INSTANTIATE_TEST_SUITE_P(
    RoundsToNearest, CalibrationDivisorTest,
    testing::Values(DivisorCase{-30.47, 2}, DivisorCase{-30.49, 1}, DivisorCase{-26.03, 3},
                    DivisorCase{-26.05, 2}));

// The minimum of 1: 0.5000 rounds to 1 by itself, while 0.4995, 0.4467 and anything lower round
// to 0 and are held at 1.
INSTANTIATE_TEST_SUITE_P(
    NeverBelowOne, CalibrationDivisorTest,
    testing::Values(DivisorCase{-40.02, 1}, DivisorCase{-40.03, 1}, DivisorCase{-41, 1},
                    DivisorCase{-1e300, 1}));

// Above about +152.64 dBFS the divisor no longer fits 32 bits; it stays at the largest one, which
// like every divisor above 46459 maps every peak to index 0.
INSTANTIATE_TEST_SUITE_P(
    BeyondThirtyTwoBits, CalibrationDivisorTest,
    testing::Values(DivisorCase{152.63, 2145359116}, DivisorCase{152.64, LargestDivisor},
                    DivisorCase{1e300, LargestDivisor}, DivisorCase{Infinity, LargestDivisor},
                    DivisorCase{-Infinity, 1}));

TEST(CalibrationDivisorTest, FailedParseCountsAsZeroDecibels) {
  const CalibrationReading reading = ParseCalibration("12abc", ".");
  EXPECT_FALSE(reading.Ok);
  EXPECT_EQ(ComputeCalibrationDivisor(reading.Value), 50);
}

}  // namespace
}  // namespace ppm
