// The program's command line, run for real with no display and no sound server: what it prints,
// where, and with which exit status.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <ostream>

namespace ppm {
namespace {

const QString Usage = QStringLiteral("Usage: ppm-meter [options]\n");

struct CommandLineCase {
  const char* Name;
  QStringList Arguments;
  int ExitStatus;
  QString Output;       // standard output, whole; or its beginning where EndsOpen
  QString ErrorsStart;  // the beginning of standard error
  bool OutputIsStart = false;
};

std::ostream& operator<<(std::ostream& os, const CommandLineCase& c) { return os << c.Name; }

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, PrintsAndEndsWithItsStatus) {
  const CommandLineCase& c = GetParam();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER"}) {
    environment.remove(QString::fromLatin1(name));
  }
  // No sound server can answer here: a run that got past the command line would fail or hang.
  environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
  QProcess meter;
  meter.setProcessEnvironment(environment);
  meter.start(QStringLiteral(PPM_METER), c.Arguments);
  ASSERT_TRUE(meter.waitForFinished(10000)) << "still running";
  EXPECT_EQ(meter.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(meter.exitCode(), c.ExitStatus);
  const QString output = QString::fromLocal8Bit(meter.readAllStandardOutput());
  const QString errors = QString::fromLocal8Bit(meter.readAllStandardError());
  if (c.OutputIsStart) {
    EXPECT_TRUE(output.startsWith(c.Output)) << output.toStdString();
  } else {
    EXPECT_EQ(output, c.Output);
  }
  EXPECT_TRUE(errors.startsWith(c.ErrorsStart)) << errors.toStdString();
  if (c.ErrorsStart.isEmpty()) {
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  } else if (c.ExitStatus == 2) {
    // A usage error: one line saying what is wrong, then the usage.
    EXPECT_EQ(errors.section(QLatin1Char('\n'), 1, 1) + QLatin1Char('\n'), Usage);
  } else {
    EXPECT_EQ(errors.count(QLatin1Char('\n')), 1) << "one line: " << errors.toStdString();
  }
}

const QString Version = QStringLiteral("ppm-meter " PPM_VERSION "\n");

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        CommandLineCase{"Help", {QStringLiteral("--help")}, 0, Usage, {}, true},
        CommandLineCase{"ShortHelp", {QStringLiteral("-h")}, 0, Usage, {}, true},
        CommandLineCase{"Version", {QStringLiteral("--version")}, 0, Version, {}},
        CommandLineCase{"ShortVersion", {QStringLiteral("-v")}, 0, Version, {}},
        CommandLineCase{"QtOptionThenVersion",
                        {QStringLiteral("-platform"), QStringLiteral("offscreen"),
                         QStringLiteral("--version")},
                        0, Version, {}},
        CommandLineCase{"UnknownOption", {QStringLiteral("--frobnicate")}, 2, {},
                        QStringLiteral("ppm-meter: Unknown option 'frobnicate'.\n")},
        CommandLineCase{"UnknownShortOption", {QStringLiteral("-x")}, 2, {},
                        QStringLiteral("ppm-meter: Unknown option 'x'.\n")},
        CommandLineCase{"UnexpectedArgument", {QStringLiteral("loud.wav")}, 2, {},
                        QStringLiteral("ppm-meter: unexpected argument 'loud.wav'.\n")},
        CommandLineCase{"QtOptionWithoutItsValue", {QStringLiteral("-style")}, 2, {},
                        QStringLiteral("ppm-meter: Missing value after '-style'.\n")},
        CommandLineCase{"SourceWithoutAName", {QStringLiteral("--source")}, 2, {},
                        QStringLiteral("ppm-meter: Missing value after '--source'.\n")},
        CommandLineCase{"SourceWithAnEmptyName", {QStringLiteral("--source"), QString()}, 2, {},
                        QStringLiteral("ppm-meter: --source needs a source's name.\n")},
        CommandLineCase{"InstanceWithANameThatMakesNoFileName",
                        {QStringLiteral("--instance"), QStringLiteral("../mic")}, 2, {},
                        QStringLiteral("ppm-meter: --instance needs a name of 1 to 64 letters, "
                                       "digits, '-' and '_'.\n")},
        CommandLineCase{"InstanceWithAnEmptyName", {QStringLiteral("--instance"), QString()}, 2, {},
                        QStringLiteral("ppm-meter: --instance needs a name")},
        CommandLineCase{"ListSourcesWithoutAServer", {QStringLiteral("--list-sources")}, 1, {},
                        QStringLiteral("ppm-meter: no sound server answers")}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm
