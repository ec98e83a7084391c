// The one test main of the app library: every widget test needs the QApplication.
#include <gtest/gtest.h>

#include <QApplication>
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
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("PPM"));
  ::testing::UnitTest::GetInstance()->listeners().Append(new NoStandingExit);
  return RUN_ALL_TESTS();
}
