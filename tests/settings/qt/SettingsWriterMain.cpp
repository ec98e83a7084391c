// Writes the settings file over and over, as a second copy of the meter would:
//   ppm_settings_writer <file> <tag> <passes>   (passes 0: until killed)
// Each pass stores "<tag><n>" as "cal", n as "Size" and "left", -n as "top".
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include "settings/qt/QSettingsBackend.h"
#include "settings/Settings.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <file> <tag> <passes>\n", argv[0]);
    return 2;
  }
  ppm::QSettingsBackend backend(QString::fromLocal8Bit(argv[1]));
  const std::string tag = argv[2];
  const long passes = std::stol(argv[3]);
  try {
    for (std::int32_t n = 1; passes == 0 || n <= passes; ++n) {
      ppm::Settings settings;
      settings.CalText = tag + std::to_string(n);
      settings.MeterSize = n;
      ppm::WriteSettings(settings, backend, n, -n);
    }
  } catch (const ppm::SettingsError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
