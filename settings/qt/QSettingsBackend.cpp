#include "settings/qt/QSettingsBackend.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "settings/qt/IniLines.h"

namespace ppm {

namespace {

std::optional<std::int32_t> ParseStoredInteger(const std::string& text) {
  std::int32_t value = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// What stands at the path: nothing, a regular file, or something else (a folder, a FIFO, a
// device), which is never opened: a FIFO would block a read until some writer came.
enum class PathKind { Missing, RegularFile, Other };

PathKind KindOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return PathKind::Missing;
  return S_ISREG(info.st_mode) ? PathKind::RegularFile : PathKind::Other;
}

// A text value in the form QSettings itself writes and reads back unchanged (its quoting and
// escapes), made by QSettings in a scratch file of its own.
std::optional<QByteArray> InFileForm(const QString& name, const QString& value) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) return std::nullopt;
  const QString path = scratch.filePath(QStringLiteral("value.conf"));
  {
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(name, value);
    settings.sync();
    if (settings.status() != QSettings::NoError) return std::nullopt;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray prefix = name.toUtf8() + '=';
  const QByteArray written = file.readAll();
  const qsizetype at = written.indexOf('\n' + prefix);
  if (at < 0) return std::nullopt;
  const qsizetype begin = at + 1 + prefix.size();
  const qsizetype end = written.indexOf('\n', begin);
  return written.mid(begin, (end < 0 ? written.size() : end) - begin);
}

}  // namespace

QSettingsBackend::QSettingsBackend(QString filePath) : FilePath(std::move(filePath)) {}

QSettingsBackend::~QSettingsBackend() = default;

bool QSettingsBackend::OpenKey() {
  // Something that is no regular file holds no values and takes none; the pass goes on with the
  // fallbacks, and every write is refused.
  if (KindOf(FilePath) == PathKind::Other) {
    Store.reset();
    return true;
  }
  Store = std::make_unique<QSettings>(FilePath, QSettings::IniFormat);
  // QSettings parses sections on first use; asking for the keys makes its status final. A file
  // it cannot fully parse (FormatError) still opens: whatever it could read is used.
  Store->childKeys();
  return Store->status() != QSettings::AccessError;
}

std::optional<QString> QSettingsBackend::StoredName(const QString& name) const {
  for (const QString& key : Store->childKeys()) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) {
      return key;
    }
  }
  return std::nullopt;
}

std::optional<std::string> QSettingsBackend::ReadText(const std::string& name) {
  if (!Store) {
    return std::string();
  }
  const std::optional<QString> stored = StoredName(QString::fromStdString(name));
  if (!stored) {
    return std::string();
  }
  // A list (an unquoted comma) or an @Variant(...) is no calibration anyone typed: it reads as
  // missing, and start-up puts the default calibration in its place.
  const QVariant value = Store->value(*stored);
  if (value.typeId() != QMetaType::QString) {
    return std::nullopt;
  }
  std::string text = value.toString().toStdString();
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

std::optional<std::int32_t> QSettingsBackend::ReadInteger(const std::string& name) {
  if (!Store) {
    return std::nullopt;
  }
  const std::optional<QString> stored = StoredName(QString::fromStdString(name));
  if (!stored) {
    return std::nullopt;
  }
  const QVariant value = Store->value(*stored);
  // Within one process QSettings hands back an int it was given; from the file, the text.
  if (value.typeId() == QMetaType::Int) {
    return value.toInt();
  }
  if (value.typeId() == QMetaType::QString) {
    return ParseStoredInteger(value.toString().toStdString());
  }
  return std::nullopt;
}

void QSettingsBackend::WriteText(const std::string& name, const std::string& value) {
  const std::optional<QByteArray> form =
      InFileForm(QString::fromStdString(name), QString::fromStdString(value));
  if (!form) throw SettingsError(WriteRefusedText(name));
  Write(name, *form);
}

void QSettingsBackend::WriteInteger(const std::string& name, std::int32_t value) {
  Write(name, QByteArray::number(value));
}

bool QSettingsBackend::HoldsWhatTheMeterCannotRead(const QByteArray& file) {
  if (HoldsLinesNoValueReadsFrom(file)) return true;
  if (!Store) return false;
  if (Store->status() == QSettings::FormatError) return true;
  // A value of the meter's that its read pass would skip (a list, a typed @Variant, a size that
  // is no number): the next write of it would change what the file says.
  for (const char* name : {SettingsName::Cal, SettingsName::Source}) {
    if (StoredName(QString::fromLatin1(name)) && !ReadText(name)) return true;
  }
  for (const char* name : {SettingsName::Size, SettingsName::OnTopRead, SettingsName::ShowMS,
                           SettingsName::Msix, SettingsName::Left, SettingsName::Top}) {
    if (StoredName(QString::fromLatin1(name)) && !ReadInteger(name)) return true;
  }
  return false;
}

// Before the first write, a file holding anything the meter could not read as it stands is
// copied, byte for byte, to the first free name of <file>.orig, <file>.orig.2, ... next to it.
bool QSettingsBackend::KeepCopyIfNeeded(const QByteArray& file) {
  if (CopyChecked) return true;
  if (!HoldsWhatTheMeterCannotRead(file)) {
    CopyChecked = true;
    return true;
  }
  QString copy = FilePath + QStringLiteral(".orig");
  for (int n = 2; QFileInfo::exists(copy) || QFileInfo(copy).isSymLink(); ++n) {
    copy = FilePath + QStringLiteral(".orig.%1").arg(n);
  }
  QFile out(copy);
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(file) != file.size() ||
      !out.flush()) {
    out.remove();
    std::fprintf(stderr, "ppm-meter: the settings file %s holds what the meter cannot read, and no copy "
                         "of it could be kept in %s: it is left as it is.\n",
                 qPrintable(FilePath), qPrintable(copy));
    return false;
  }
  out.close();
  CopyChecked = true;
  std::fprintf(stderr, "ppm-meter: the settings file %s holds what the meter cannot read; a copy of it "
                       "as it was is kept in %s.\n",
               qPrintable(FilePath), qPrintable(copy));
  return true;
}

// One value into the file: under the lock file other writers of it take too, the file is read,
// the value's own line changed, and the whole file put in place at once (a new file renamed
// over the old), so that a reader never meets half a file.
void QSettingsBackend::Write(const std::string& name, const QByteArray& value) {
  if (!Store || KindOf(FilePath) == PathKind::Other) throw SettingsError(WriteRefusedText(name));
  const QFileInfo info(FilePath);
  if (!QDir().mkpath(info.absolutePath())) throw SettingsError(WriteRefusedText(name));
  QLockFile lock(FilePath + QStringLiteral(".lock"));
  if (!lock.tryLock(10000)) throw SettingsError(WriteRefusedText(name));
  QByteArray file;
  if (info.exists()) {
    QFile current(FilePath);
    if (!current.open(QIODevice::ReadOnly)) throw SettingsError(WriteRefusedText(name));
    file = current.readAll();
  }
  if (!KeepCopyIfNeeded(file)) throw SettingsError(WriteRefusedText(name));
  QSaveFile out(FilePath);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(WithGeneralValue(file, QByteArray::fromStdString(name), value)) < 0 || !out.commit()) {
    throw SettingsError(WriteRefusedText(name));
  }
}

void QSettingsBackend::CloseKey() { Store.reset(); }

}  // namespace ppm
