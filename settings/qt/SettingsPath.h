#pragma once
// Where the settings file lives: $XDG_CONFIG_HOME/Moswick/Korvane.conf, or
// ~/.config/Moswick/Korvane.conf when XDG_CONFIG_HOME is unset or not an absolute path (the
// XDG base directory rule), the home folder from HOME or else from the password database. A
// named instance of the meter keeps its own file beside it: Moswick/Korvane-NAME.conf.

#include <QString>

namespace ppm {

// The settings key: the file under the user's configuration folder.
inline constexpr const char* SettingsKey = "Moswick/Korvane.conf";

// The user's configuration folder by the XDG rule: xdgConfigHome when it is an absolute path,
// else homePath/.config.
QString ConfigFolder(const QString& xdgConfigHome, const QString& homePath);
// The same from this process's environment.
QString ConfigFolder();

// instance: the name of a meter run beside others (--instance), or empty for the meter itself.
QString SettingsFilePath(const QString& xdgConfigHome, const QString& homePath,
                         const QString& instance = QString());
// The same from this process's environment.
QString SettingsFilePath(const QString& instance = QString());

// The user's home folder: HOME, or where HOME is unset or no absolute path, the password
// database's entry for the user.
QString HomeFolder();

// The folder of a settings file as a person reads it: the home folder written as "~".
QString SettingsFolderForDisplay(const QString& filePath, const QString& homePath);

}  // namespace ppm
