#include "settings/qt/SettingsPath.h"

#include <QDir>

namespace ppm {

QString SettingsFilePath(const QString& xdgConfigHome, const QString& homePath) {
  const QString configHome =
      QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : homePath + QStringLiteral("/.config");
  return QDir::cleanPath(configHome + QLatin1Char('/') + QLatin1String(SettingsKey));
}

QString SettingsFilePath() {
  return SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

}  // namespace ppm
