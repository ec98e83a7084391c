#include <gtest/gtest.h>

#include "settings/IntegerText.h"

namespace ppm {
namespace {

struct TextCase {
  const char* Text;
  std::optional<std::int32_t> Expected;
};

// Readable test names: the text and what it converts to.
void PrintTo(const TextCase& c, std::ostream* out) {
  std::string shown;
  for (const char ch : std::string(c.Text)) {
    shown += ch == '\t' ? std::string("\\t") : std::string(1, ch);
  }
  *out << '"' << shown << "\" -> " << (c.Expected ? std::to_string(*c.Expected) : "fails");
}

class SizeText : public testing::TestWithParam<TextCase> {};

TEST_P(SizeText, ConvertsTheWholeTextOrNothing) {
  EXPECT_EQ(ParseIntegerText(GetParam().Text), GetParam().Expected) << '"' << GetParam().Text << '"';
}

constexpr std::optional<std::int32_t> Fails;

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeText,
    testing::Values(TextCase{"420", 420}, TextCase{" 420", 420}, TextCase{"   +420", 420},
                    TextCase{"-420", -420}, TextCase{"0", 0}, TextCase{"007", 7},
                    TextCase{"50", 50}, TextCase{"2000", 2000}, TextCase{"$1A4", 420},
                    TextCase{"$1a4", 420}, TextCase{"0x1a4", 420}, TextCase{"0X1A4", 420},
                    TextCase{"x1A4", 420}, TextCase{"X1a4", 420}, TextCase{"-0x10", -16},
                    TextCase{"+$10", 16}, TextCase{"2147483647", 2147483647},
                    TextCase{"-2147483648", INT32_MIN}, TextCase{"0x7FFFFFFF", 2147483647},
                    TextCase{"-0x80000000", INT32_MIN}, TextCase{"420 ", Fails},
                    TextCase{"", Fails}, TextCase{"   ", Fails}, TextCase{"4.2e2", Fails},
                    TextCase{"12a", Fails}, TextCase{"2147483648", Fails},
                    TextCase{"-2147483649", Fails}, TextCase{"0x80000000", Fails},
                    TextCase{"99999999999999999999", Fails}, TextCase{"$", Fails},
                    TextCase{"0x", Fails}, TextCase{"-", Fails}, TextCase{"+-1", Fails},
                    TextCase{"\t420", Fails}, TextCase{"1A4", Fails}, TextCase{"$1G", Fails},
                    TextCase{"0x-1", Fails}));

TEST(SizeText, AFailureCarriesTheTextInItsMessage) {
  try {
    IntegerFromText("4.2e2");
    FAIL() << "no error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "'4.2e2' is not a valid integer value.");
  }
  EXPECT_EQ(IntegerFromText(" -0x10"), -16);
}

}  // namespace
}  // namespace ppm
