// The launcher entry and the running meter belong together: a dock matches a running window to a
// launcher entry by the class in the window's WM_CLASS, which the entry names in StartupWMClass.
// The entry is read from the desktop file that is installed, the class from the meter's window as
// the X server holds it; in the bare X server as under each window manager, since the class is
// the program's own, whoever manages the window.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include "tests/e2e/MeterSession.h"

namespace ppm {
namespace {

using test::RunCommand;

// The value of a key in a desktop file's [Desktop Entry] group; empty when the group has no such
// key. Localised variants (Key[de]=) are other keys; blanks around the '=' do not count.
QString DesktopEntryValue(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    ADD_FAILURE() << "cannot read " << path.toStdString();
    return {};
  }
  QTextStream in(&file);
  bool inEntry = false;
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      inEntry = line == QStringLiteral("[Desktop Entry]");
    } else if (inEntry && !line.startsWith(QLatin1Char('#'))) {
      const qsizetype equals = line.indexOf(QLatin1Char('='));
      if (equals > 0 && line.left(equals).trimmed() == key) return line.mid(equals + 1).trimmed();
    }
  }
  return {};
}

class LauncherEntry : public test::MeterSession {
 protected:
  static void SetUpTestSuite() { StartSession(); }
  static void TearDownTestSuite() { StopSession(); }

  // The class part of a window's WM_CLASS; xprop prints WM_CLASS(STRING) = "instance", "class".
  static QString WindowClass(const QString& window) {
    const QString printed = RunCommand(QStringLiteral("xprop"),
                                       {QStringLiteral("-id"), window, QStringLiteral("WM_CLASS")}, Env);
    static const QRegularExpression wmClass(
        QStringLiteral("^WM_CLASS\\(STRING\\) = \"[^\"]*\", \"([^\"]*)\"$"));
    const QRegularExpressionMatch match = wmClass.match(printed);
    EXPECT_TRUE(match.hasMatch()) << "xprop: " << printed.toStdString();
    return match.captured(1);
  }
};

TEST_F(LauncherEntry, ItsStartupWMClassIsTheClassOfTheMeterWindow) {
  const QString startupClass =
      DesktopEntryValue(test::Binary(PPM_DESKTOP_FILE), QStringLiteral("StartupWMClass"));
  ASSERT_FALSE(startupClass.isEmpty()) << PPM_DESKTOP_FILE << " names no StartupWMClass";

  WriteSettings({});
  const QString window = StartMeter();
  ASSERT_FALSE(window.isEmpty());
  EXPECT_EQ(WindowClass(window).toStdString(), startupClass.toStdString())
      << "a dock cannot match the running meter to its launcher entry";
  StopMeter();
}

}  // namespace
}  // namespace ppm
