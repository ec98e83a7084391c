#include "settings/qt/QSettingsBackend.h"

#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <utility>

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

// The file as one version of it: QSaveFile renames a new file over the old one, so every
// successful write leaves a new inode in place.
struct FileIdentity {
  bool Exists = false;
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    return {};
  }
  return {true, info.st_dev, info.st_ino};
}

}  // namespace

QSettingsBackend::QSettingsBackend(QString filePath) : FilePath(std::move(filePath)) {}

QSettingsBackend::~QSettingsBackend() = default;

bool QSettingsBackend::OpenKey() {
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
    return std::nullopt;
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

void QSettingsBackend::ReplaceOtherCases(const QString& name) {
  for (const QString& key : Store->childKeys()) {
    if (key != name && key.compare(name, Qt::CaseInsensitive) == 0) {
      Store->remove(key);
    }
  }
}

void QSettingsBackend::WriteText(const std::string& name, const std::string& value) {
  if (!Store) {
    throw SettingsError(WriteRefusedText(name));
  }
  const QString key = QString::fromStdString(name);
  ReplaceOtherCases(key);
  Store->setValue(key, QString::fromStdString(value));
  Commit(name);
}

void QSettingsBackend::WriteInteger(const std::string& name, std::int32_t value) {
  if (!Store) {
    throw SettingsError(WriteRefusedText(name));
  }
  const QString key = QString::fromStdString(name);
  ReplaceOtherCases(key);
  Store->setValue(key, static_cast<int>(value));
  Commit(name);
}

void QSettingsBackend::Commit(const std::string& name) {
  const FileIdentity before = IdentityOf(FilePath);
  Store->sync();
  switch (Store->status()) {
    case QSettings::NoError:
      return;
    case QSettings::FormatError: {
      // QSettings keeps the first error it met: a damaged file read at the start of the pass
      // hides whether this write failed. A write that succeeded has replaced the file.
      const FileIdentity after = IdentityOf(FilePath);
      if (after.Exists && after != before) {
        return;
      }
      break;
    }
    case QSettings::AccessError:
      break;
  }
  throw SettingsError(WriteRefusedText(name));
}

void QSettingsBackend::CloseKey() { Store.reset(); }

}  // namespace ppm
