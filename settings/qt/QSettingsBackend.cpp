#include "settings/qt/QSettingsBackend.h"

#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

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

std::optional<QString> StoredNameIn(QSettings& settings, const QString& name) {
  for (const QString& key : settings.childKeys()) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return key;
  }
  return std::nullopt;
}

// A text value as the read pass takes it: missing is the empty text; a value of another type (a
// list, an unquoted comma, an @Variant) answers nothing.
std::optional<std::string> TextIn(QSettings& settings, const std::string& name) {
  const std::optional<QString> stored = StoredNameIn(settings, QString::fromStdString(name));
  if (!stored) return std::string();
  const QVariant value = settings.value(*stored);
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  std::string text = value.toString().toStdString();
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

// An integer value as the read pass takes it: a text that is wholly a decimal number, or an
// integer QSettings stored typed (@Variant); anything else, or nothing, answers nothing.
std::optional<std::int32_t> IntegerIn(QSettings& settings, const std::string& name) {
  const std::optional<QString> stored = StoredNameIn(settings, QString::fromStdString(name));
  if (!stored) return std::nullopt;
  const QVariant value = settings.value(*stored);
  if (value.typeId() == QMetaType::Int) return value.toInt();
  if (value.typeId() == QMetaType::QString) return ParseStoredInteger(value.toString().toStdString());
  return std::nullopt;
}

// The lock of the settings file, waited for at most ten seconds. QLockFile's own wait sleeps
// ever longer between its tries (up to seconds), and a second meter writing a pass of values
// takes the lock again between its writes: such a waiter can miss every moment the lock is free.
// Short even tries see each of them.
bool TakeLock(QLockFile& lock) {
  QElapsedTimer waited;
  waited.start();
  while (!lock.tryLock(0)) {
    if (lock.error() != QLockFile::LockFailedError || waited.elapsed() > 10000) return false;
    QThread::msleep(5);
  }
  return true;
}

// What the read pass takes from every value of the meter, from the given file contents.
using Reading = std::vector<std::pair<std::optional<std::string>, std::optional<std::int32_t>>>;

std::optional<Reading> ReadingOf(const QByteArray& contents) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) return std::nullopt;
  const QString path = scratch.filePath(QStringLiteral("read.conf"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) return std::nullopt;
  file.close();
  QSettings settings(path, QSettings::IniFormat);
  Reading reading;
  for (const StoredValue& value : StoredValues) {
    reading.emplace_back(TextIn(settings, value.Name), IntegerIn(settings, value.Name));
  }
  return reading;
}

// Whether the file as it will be written reads as the file as it is, with the one value changed
// to what was written. The lines are QSettings' to read, and some files (a quoted value across
// lines, a lone carriage return, a header QSettings reads loosely) it splits otherwise than the
// line editing does.
bool ReadsAsWritten(const QByteArray& before, const QByteArray& after, const std::string& name,
                    const std::optional<std::string>& text, const std::optional<std::int32_t>& integer) {
  const std::optional<Reading> was = ReadingOf(before);
  const std::optional<Reading> is = ReadingOf(after);
  if (!was || !is) return false;
  for (std::size_t i = 0; i < std::size(StoredValues); ++i) {
    if (QString::fromLatin1(StoredValues[i].Name).compare(QString::fromStdString(name), Qt::CaseInsensitive) != 0) {
      if ((*was)[i] != (*is)[i]) return false;
    } else if (text ? (*is)[i].first != text : (*is)[i].second != integer) {
      return false;
    }
  }
  return true;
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
  return StoredNameIn(*Store, name);
}

std::optional<std::string> QSettingsBackend::ReadText(const std::string& name) {
  if (!Store) return std::string();
  return TextIn(*Store, name);
}

std::optional<std::int32_t> QSettingsBackend::ReadInteger(const std::string& name) {
  if (!Store) return std::nullopt;
  return IntegerIn(*Store, name);
}

void QSettingsBackend::WriteText(const std::string& name, const std::string& value) {
  const std::optional<QByteArray> form =
      InFileForm(QString::fromStdString(name), QString::fromStdString(value));
  if (!form) throw SettingsError(WriteRefusedText(name));
  std::string expected = value;
  expected.resize(std::min(expected.size(), expected.find('\0')));
  Write(name, *form, expected, std::nullopt);
}

void QSettingsBackend::WriteInteger(const std::string& name, std::int32_t value) {
  Write(name, QByteArray::number(value), std::nullopt, value);
}

bool QSettingsBackend::HoldsWhatTheMeterCannotRead(const QByteArray& file) {
  if (HoldsLinesNoValueReadsFrom(file)) return true;
  if (!Store) return false;
  if (Store->status() == QSettings::FormatError) return true;
  // A value of the meter's that its read pass would skip (a list, a typed @Variant, a size that
  // is no number): the next write of it would change what the file says.
  for (const StoredValue& value : StoredValues) {
    if (!StoredName(QString::fromLatin1(value.Name))) continue;
    if (value.Text ? !ReadText(value.Name) : !ReadInteger(value.Name)) return true;
  }
  return false;
}

// Before the first write, a file holding anything the meter could not read as it stands is
// copied, byte for byte, to the first free name of <file>.orig, <file>.orig.2, ... next to it.
bool QSettingsBackend::KeepCopyIfNeeded(const QByteArray& file) {
  if (CopyChecked) return true;
  CopyChecked = true;
  Original = file;
  return !HoldsWhatTheMeterCannotRead(file) || KeepCopy();
}

// The copy is of the file as it was before this object's first write, whenever it is made.
bool QSettingsBackend::KeepCopy() {
  if (CopyKept) return true;
  const QByteArray& file = Original;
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
  CopyKept = true;
  std::fprintf(stderr, "ppm-meter: the settings file %s holds what the meter cannot read; a copy of it "
                       "as it was is kept in %s.\n",
               qPrintable(FilePath), qPrintable(copy));
  return true;
}

// One value into the file: under the lock file other writers of it take too, the file is read,
// the value's own line changed, and the whole file put in place at once (a new file renamed
// over the old), so that a reader never meets half a file.
void QSettingsBackend::Write(const std::string& name, const QByteArray& value,
                             const std::optional<std::string>& text,
                             const std::optional<std::int32_t>& integer) {
  if (!Store || KindOf(FilePath) == PathKind::Other) throw SettingsError(WriteRefusedText(name));
  const QFileInfo info(FilePath);
  if (!QDir().mkpath(info.absolutePath())) throw SettingsError(WriteRefusedText(name));
  QLockFile lock(FilePath + QStringLiteral(".lock"));
  if (!TakeLock(lock)) throw SettingsError(WriteRefusedText(name));
  QByteArray file;
  if (info.exists()) {
    QFile current(FilePath);
    if (!current.open(QIODevice::ReadOnly)) throw SettingsError(WriteRefusedText(name));
    file = current.readAll();
  }
  if (!KeepCopyIfNeeded(file)) throw SettingsError(WriteRefusedText(name));
  QByteArray updated = WithGeneralValue(file, QByteArray::fromStdString(name), value);
  if (!ReadsAsWritten(file, updated, name, text, integer)) {
    // A file whose lines QSettings reads otherwise than they look: QSettings itself writes the
    // value, rewriting the file in its own form, after a copy of it as it was is kept.
    if (!KeepCopy()) throw SettingsError(WriteRefusedText(name));
    updated = RewrittenByQSettings(file, name, text, integer);
    if (updated.isNull() || !ReadsAsWritten(file, updated, name, text, integer)) {
      throw SettingsError(WriteRefusedText(name));
    }
  }
  QSaveFile out(FilePath);
  if (!out.open(QIODevice::WriteOnly) || out.write(updated) < 0 || !out.commit()) {
    throw SettingsError(WriteRefusedText(name));
  }
}

// The file as QSettings writes it with the value set (its other cases removed); null on failure.
QByteArray QSettingsBackend::RewrittenByQSettings(const QByteArray& file, const std::string& name,
                                                  const std::optional<std::string>& text,
                                                  const std::optional<std::int32_t>& integer) {
  QTemporaryDir scratch;
  if (!scratch.isValid()) return {};
  const QString path = scratch.filePath(QStringLiteral("rewrite.conf"));
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) return {};
  }
  {
    QSettings settings(path, QSettings::IniFormat);
    const QString key = QString::fromStdString(name);
    for (const QString& other : settings.childKeys()) {
      if (other != key && other.compare(key, Qt::CaseInsensitive) == 0) settings.remove(other);
    }
    if (text) {
      settings.setValue(key, QString::fromStdString(*text));
    } else {
      settings.setValue(key, static_cast<int>(*integer));
    }
    settings.sync();
  }
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return {};
  return in.readAll();
}

void QSettingsBackend::CloseKey() { Store.reset(); }

}  // namespace ppm
