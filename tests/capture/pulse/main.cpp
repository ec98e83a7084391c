// The test main of the PulseAudio device: the core application object gives this thread the Qt
// event loop that the device's events run on with PPM_TEST_PULSE_LOOP=qt; nothing needs a display.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
