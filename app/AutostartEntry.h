#pragma once
// "Start at login": an XDG autostart entry in the user's autostart folder that starts the meter
// (a named one by its name) when the desktop session begins. The entry itself is the setting:
// the dialog shows whether it is there, and OK writes or removes it.

#include <QString>
#include <stdexcept>

namespace ppm {

// A failed write or removal of the entry, its message naming the file and the reason; shown in
// the default error box.
class AutostartError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// configFolder/autostart/com.moswick.Korvane.desktop, or com.moswick.Korvane-NAME.desktop for a
// named meter (instance).
QString AutostartEntryPath(const QString& configFolder, const QString& instance);
// The same under this process's configuration folder ($XDG_CONFIG_HOME, or ~/.config).
QString AutostartEntryPath(const QString& instance);

// The entry's text: a desktop entry whose Exec runs program, with --instance NAME for a named
// meter. program is a command name or an absolute path, quoted here where it needs it.
QString AutostartEntryText(const QString& instance, const QString& program);

// What the entry runs: "ppm-meter" where that name on the PATH is this very program (an installed
// meter), otherwise this program's own absolute path (a meter run from its build folder).
QString AutostartProgram();

// Writes text to path as a whole (a new file renamed over the old one), creating the folder.
void WriteAutostartEntry(const QString& path, const QString& text);
// Removes the entry; an entry that is not there is no error.
void RemoveAutostartEntry(const QString& path);

}  // namespace ppm
