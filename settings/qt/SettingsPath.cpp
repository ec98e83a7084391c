#include "settings/qt/SettingsPath.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ppm {

QString ConfigFolder(const QString& xdgConfigHome, const QString& homePath) {
  return QDir::cleanPath(QDir::isAbsolutePath(xdgConfigHome) ? xdgConfigHome
                                                               : homePath + QStringLiteral("/.config"));
}

QString SettingsFilePath(const QString& xdgConfigHome, const QString& homePath,
                         const QString& instance) {
  QString key = QLatin1String(SettingsKey);
  if (!instance.isEmpty()) key.insert(key.lastIndexOf(QLatin1Char('.')), QLatin1Char('-') + instance);
  return QDir::cleanPath(ConfigFolder(xdgConfigHome, homePath) + QLatin1Char('/') + key);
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

QString ConfigFolder() { return ConfigFolder(qEnvironmentVariable("XDG_CONFIG_HOME"), HomeFolder()); }

QString SettingsFilePath(const QString& instance) {
  return SettingsFilePath(qEnvironmentVariable("XDG_CONFIG_HOME"), HomeFolder(), instance);
}

}  // namespace ppm
