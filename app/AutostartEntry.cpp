#include "app/AutostartEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

#include "app/MeterIcon.h"
#include "settings/qt/SettingsPath.h"

namespace ppm {
namespace {

const char* const ProgramName = "ppm-meter";

// One argument of Exec as the desktop entry rules read it: an argument with a reserved character
// is quoted, and inside the quotes '"', '`', '$' and '\' take a backslash.
QString ExecArgument(const QString& argument) {
  const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  bool plain = !argument.isEmpty();
  for (const QChar c : argument) plain = plain && !reserved.contains(c);
  if (plain) return argument;
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
      quoted += QLatin1Char('\\');
    }
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

// A value of the string type: backslashes and line ends escaped, and for Exec a '%' doubled,
// since a lone one starts a field code.
QString ExecValue(const QString& command) {
  QString value;
  for (const QChar c : command) {
    if (c == QLatin1Char('\\')) {
      value += QStringLiteral("\\\\");
    } else if (c == QLatin1Char('\n')) {
      value += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\t')) {
      value += QStringLiteral("\\t");
    } else if (c == QLatin1Char('\r')) {
      value += QStringLiteral("\\r");
    } else if (c == QLatin1Char('%')) {
      value += QStringLiteral("%%");
    } else {
      value += c;
    }
  }
  return value;
}

QString EntryFileName(const QString& instance) {
  const QString id = QLatin1String(ApplicationId);
  return (instance.isEmpty() ? id : id + QLatin1Char('-') + instance) + QStringLiteral(".desktop");
}

}  // namespace

QString AutostartEntryPath(const QString& configFolder, const QString& instance) {
  return configFolder + QStringLiteral("/autostart/") + EntryFileName(instance);
}

QString AutostartEntryPath(const QString& instance) {
  return AutostartEntryPath(ConfigFolder(), instance);
}

QString AutostartEntryText(const QString& instance, const QString& program) {
  QString command = ExecArgument(program);
  if (!instance.isEmpty()) command += QStringLiteral(" --instance ") + ExecArgument(instance);
  const QString name = instance.isEmpty() ? QStringLiteral("Korvane")
                                          : QStringLiteral("Korvane (%1)").arg(instance);
  return QStringLiteral(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=%1\n"
             "Comment=Peak programme meter, started at login\n"
             "Exec=%2\n"
             "Icon=%3\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n")
      .arg(name, ExecValue(command), QLatin1String(ApplicationId));
}

QString AutostartProgram() {
  const QString self = QCoreApplication::applicationFilePath();
  if (self.isEmpty()) return QLatin1String(ProgramName);
  const QString onPath = QStandardPaths::findExecutable(QLatin1String(ProgramName));
  if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == QFileInfo(self).canonicalFilePath()) {
    return QLatin1String(ProgramName);
  }
  return self;
}

void WriteAutostartEntry(const QString& path, const QString& text) {
  const auto failed = [&path](const QString& reason) {
    return AutostartError(
        QStringLiteral("Cannot write the autostart entry %1: %2").arg(path, reason).toStdString());
  };
  std::error_code error;
  std::filesystem::create_directories(QFile::encodeName(QFileInfo(path).path()).toStdString(), error);
  if (error) throw failed(QString::fromStdString(error.message()));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw failed(file.errorString());
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw failed(reason);
  }
  if (!file.commit()) throw failed(file.errorString());
}

void RemoveAutostartEntry(const QString& path) {
  const QFileInfo entry(path);
  if (!entry.exists() && !entry.isSymLink()) return;
  QFile file(path);
  if (!file.remove()) {
    throw AutostartError(QStringLiteral("Cannot remove the autostart entry %1: %2")
                             .arg(path, file.errorString())
                             .toStdString());
  }
}

}  // namespace ppm
