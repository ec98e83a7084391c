#include "settings/qt/SettingsPath.h"

#include <QDir>
#include <QFileInfo>

namespace ppm {

QString SettingsFilePath(const QString& xdgConfigHome, const QString& homePath) {
  const QString configHome =
      QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome : homePath + QStringLiteral("/.config");
  return QDir::cleanPath(configHome + QLatin1Char('/') + QLatin1String(SettingsKey));
}

QString SettingsFolderForDisplay(const QString& filePath, const QString& homePath) {
  const QString folder = QFileInfo(filePath).path();
  const QString home = QDir::cleanPath(homePath);
  if (home.isEmpty() || home == QStringLiteral("/")) return folder;
  if (folder == home) return QStringLiteral("~");
  if (folder.startsWith(home + QLatin1Char('/'))) return QStringLiteral("~") + folder.mid(home.size());
  return folder;
}

QString SettingsFilePath() {
  return SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::homePath());
}

}  // namespace ppm
