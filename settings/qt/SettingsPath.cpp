#include "settings/qt/SettingsPath.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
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

QString HomeFolder() {
  const QString home = qEnvironmentVariable("HOME");
  if (QDir::isAbsolutePath(home)) return home;
  // Without HOME (a service, "env -i") the password database still knows the user's home; Qt's
  // own answer would be the root of the file system.
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    const QString fromDatabase = QFile::decodeName(entry->pw_dir);
    if (QDir::isAbsolutePath(fromDatabase)) return fromDatabase;
  }
  return QDir::homePath();
}

QString SettingsFilePath() {
  return SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME"), HomeFolder());
}

}  // namespace ppm
