// The one test main of the app library: every widget test needs the QApplication.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// "Exit program" ends every event loop, and the request stands for every loop started after it
// until the application's own loop has run once. Each test starts without it, as a program
// that is still running would.
class NoStandingExit : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Test discovery runs the program at build time, where no display may exist.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The settings dialog looks for the autostart entry, and OK writes or removes it: never in the
  // user's own configuration folder.
  QTemporaryDir configFolder;
  if (!configFolder.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder.path()));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("PPM"));
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoStandingExit);
  return RUN_ALL_TESTS();
}
