// Meters side by side: the names --instance takes, where a named meter's first start opens
// beside the meters on the screen, and how a named meter shows its name.
#include <gtest/gtest.h>

#include <QSettings>

#include "app/CommandLine.h"
#include "app/SideBySide.h"
#include "app/SourceText.h"
#include "tests/app/MeterWindowFixture.h"

namespace ppm {
namespace {

struct NameCase {
  const char* Label;  // the case's name in the test list
  const char* Argument;
  bool Good;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.Label; }

class InstanceName : public testing::TestWithParam<NameCase> {};

// A good name is taken as it is; any other is a usage error: status 2, one line naming the
// fault, then the usage.
TEST_P(InstanceName, IsTakenOrIsAUsageError) {
  const QString name = QString::fromUtf8(GetParam().Argument);
  for (const QStringList& arguments :
       {QStringList{QStringLiteral("ppm-meter"), QStringLiteral("--instance"), name},
        QStringList{QStringLiteral("ppm-meter"), QStringLiteral("--instance=") + name}}) {
    const CommandLineReading reading = ReadCommandLine(arguments);
    if (GetParam().Good) {
      EXPECT_TRUE(reading.Run) << reading.Errors.toStdString();
      EXPECT_EQ(reading.Instance, name);
      EXPECT_TRUE(reading.Errors.isEmpty());
    } else {
      EXPECT_FALSE(reading.Run);
      EXPECT_EQ(reading.ExitStatus, 2);
      EXPECT_TRUE(reading.Instance.isEmpty());
      EXPECT_TRUE(reading.Errors.startsWith(QStringLiteral("ppm-meter: --instance needs a name")))
          << reading.Errors.toStdString();
      EXPECT_EQ(reading.Errors.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Usage: ppm-meter [options]"));
    }
  }
}

const std::string Longest(InstanceNameMaximum, 'x');
const std::string TooLong(InstanceNameMaximum + 1, 'x');

INSTANTIATE_TEST_SUITE_P(
    Names, InstanceName,
    testing::Values(NameCase{"Lower", "mic", true}, NameCase{"Word", "play", true},
                    NameCase{"EveryKind", "Desk_2-B", true}, NameCase{"OneDigit", "0", true},
                    NameCase{"OneDash", "-", true}, NameCase{"LeadingUnderscore", "_x", true},
                    NameCase{"Longest", Longest.c_str(), true}, NameCase{"Empty", "", false},
                    NameCase{"Blank", " ", false}, NameCase{"TrailingBlank", "mic ", false},
                    NameCase{"InnerBlank", "a b", false}, NameCase{"Slash", "a/b", false},
                    NameCase{"Dots", "..", false}, NameCase{"Dot", "a.conf", false},
                    NameCase{"LineEnd", "mic\n", false}, NameCase{"NonAscii", "caf\xC3\xA9", false},
                    NameCase{"Dollar", "x$y", false}, NameCase{"PerCent", "a%b", false},
                    NameCase{"TooLong", TooLong.c_str(), false}),
    [](const auto& info) { return std::string(info.param.Label); });

TEST(InstanceOption, WithoutItNoNameAndGivenTwiceAUsageError) {
  const CommandLineReading none = ReadCommandLine({QStringLiteral("ppm-meter")});
  EXPECT_TRUE(none.Run);
  EXPECT_TRUE(none.Instance.isEmpty());
  const CommandLineReading twice =
      ReadCommandLine({QStringLiteral("ppm-meter"), QStringLiteral("--instance"), QStringLiteral("mic"),
                       QStringLiteral("--instance"), QStringLiteral("play")});
  EXPECT_FALSE(twice.Run);
  EXPECT_EQ(twice.ExitStatus, 2);
  const CommandLineReading missing =
      ReadCommandLine({QStringLiteral("ppm-meter"), QStringLiteral("--instance")});
  EXPECT_EQ(missing.ExitStatus, 2);
  const CommandLineReading withSource = ReadCommandLine(
      {QStringLiteral("ppm-meter"), QStringLiteral("--instance"), QStringLiteral("play"),
       QStringLiteral("--source"), QStringLiteral("@DEFAULT_MONITOR@")});
  EXPECT_TRUE(withSource.Run);
  EXPECT_EQ(withSource.Instance, QStringLiteral("play"));
  EXPECT_EQ(withSource.Source, QStringLiteral("@DEFAULT_MONITOR@"));
}

struct BesideCase {
  const char* Name;
  QList<QRect> Meters;
  QPoint Expected;
};

std::ostream& operator<<(std::ostream& os, const BesideCase& c) { return os << c.Name; }

class BesideMetersTest : public testing::TestWithParam<BesideCase> {};

// A new meter 420 x 272, its first-start place (200, 200); two screens side by side, 1920 x 1080
// each, the primary one on the left with its task bar 40 high.
TEST_P(BesideMetersTest, OpensRightOfTheRightMostThenBelowThenWhereItWould) {
  const QList<QRect> areas{QRect(0, 0, 1920, 1040), QRect(1920, 0, 1920, 1080)};
  EXPECT_EQ(BesideMeters(QSize(420, 272), GetParam().Meters, areas, QPoint(200, 200)),
            GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, BesideMetersTest,
    testing::Values(
        BesideCase{"NoMeter", {}, {200, 200}},
        BesideCase{"OneAtTheFirstStartPlace", {QRect(200, 200, 420, 272)}, {628, 200}},
        BesideCase{"AWiderOne", {QRect(100, 50, 800, 432)}, {908, 50}},
        BesideCase{"TheRightMostOfTwo",
                   {QRect(628, 200, 420, 272), QRect(200, 200, 420, 272)}, {1056, 200}},
        BesideCase{"AtTheRightEdgeOfThePrimaryGoesOnTheSecondScreen",
                   {QRect(1500, 100, 420, 272)}, {1928, 100}},
        BesideCase{"AtTheRightEdgeOfTheLastScreenGoesBelow",
                   {QRect(3000, 100, 420, 272), QRect(1000, 100, 420, 272)}, {1000, 380}},
        BesideCase{"BelowTheLowestUnderTheLeftMost",
                   {QRect(3400, 100, 420, 272), QRect(1000, 300, 420, 272)}, {1000, 580}},
        BesideCase{"TheRowBelowWouldLeaveTheScreen",
                   {QRect(3400, 100, 420, 272), QRect(1000, 700, 420, 272)}, {200, 200}},
        BesideCase{"RightOfTheRightMostStraddlesTwoScreens",
                   {QRect(1300, 400, 420, 272)}, {1300, 680}},
        BesideCase{"AMeterOffEveryScreen", {QRect(5000, 100, 420, 272)}, {200, 200}},
        BesideCase{"InLineWithTheRightMostNotTheFirst",
                   {QRect(200, 200, 420, 272), QRect(700, 600, 420, 136)}, {1128, 600}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(InstanceToolTip, NamesTheMeterOnItsFirstLine) {
  EXPECT_EQ(WithInstanceLine(QString(), QStringLiteral("Metering Mic")), QStringLiteral("Metering Mic"));
  EXPECT_EQ(WithInstanceLine(QStringLiteral("mic"), QStringLiteral("Metering Mic\nInput muted: no reading")),
            QStringLiteral("Meter: mic\nMetering Mic\nInput muted: no reading"));
  EXPECT_EQ(WithInstanceLine(QStringLiteral("mic"), QString()), QStringLiteral("Meter: mic"));
  EXPECT_EQ(WithInstanceLine(QString(), QString()), QString());
}

using test::MeterWindow;

// A named meter says its name over the meter and in the dialog's title; the meter itself keeps
// the texts it always had. With no other meter on the screen the first start opens where it
// always does.
TEST_F(MeterWindow, ANamedMeterShowsItsNameInTheTooltipAndTheDialogTitle) {
  Instance = QStringLiteral("mic");
  Start();
  EXPECT_EQ(Form1->toolTip(), QStringLiteral("Meter: mic"));
  EXPECT_EQ(Form2->windowTitle(), QStringLiteral(" Peak Programme Meter: mic"));
  EXPECT_EQ(Form1->windowTitle(), QStringLiteral(" PPM"));
  EXPECT_EQ(Form1->pos(), QPoint(200, 200));
}

TEST_F(MeterWindow, TheMeterWithoutANameKeepsItsTexts) {
  Start();
  EXPECT_EQ(Form1->toolTip(), QString());
  EXPECT_EQ(Form2->windowTitle(), QStringLiteral(" Peak Programme Meter"));
  Form2->SetInstance(QStringLiteral("play"));
  Form2->SetInstance(QString());
  EXPECT_EQ(Form2->windowTitle(), QStringLiteral(" Peak Programme Meter"));
}

}  // namespace
}  // namespace ppm
