#pragma once
// The settings key as an INI file read and written through QSettings.

#include <QByteArray>
#include <QString>
#include <memory>

#include "settings/Settings.h"

class QSettings;

namespace ppm {

// Reads: an integer only from a text that is wholly a signed 32-bit decimal number (what
// QSettings writes for an int) or from an integer QSettings stored typed (@Variant), a text only
// from a stored text; anything else reads as missing.
// A path that is no regular file (a folder, a FIFO, a device) is never opened: it reads as an
// empty key and refuses every write.
// Writes: each value changes its own line of the file and nothing else (comments, lines and
// values the meter cannot read stay byte for byte; where QSettings would read such a file
// otherwise than its lines look, QSettings writes the value itself, after a copy is kept), and
// reaches the file (a whole new file renamed
// over the old one, under the lock file QSettings uses too) before the call returns. Before the
// first write, a file holding anything the meter could not read is copied next to it
// (<file>.orig), and standard error says where.
// Called on the GUI thread; one pass at a time per object.
class QSettingsBackend final : public SettingsBackend {
 public:
  explicit QSettingsBackend(QString filePath);
  ~QSettingsBackend() override;
  QSettingsBackend(const QSettingsBackend&) = delete;
  QSettingsBackend& operator=(const QSettingsBackend&) = delete;

  bool OpenKey() override;
  std::optional<std::string> ReadText(const std::string& name) override;
  std::optional<std::int32_t> ReadInteger(const std::string& name) override;
  void WriteText(const std::string& name, const std::string& value) override;
  void WriteInteger(const std::string& name, std::int32_t value) override;
  void CloseKey() override;

 private:
  std::optional<QString> StoredName(const QString& name) const;
  // value: in the file's form; text or integer: what the read pass is to take from it.
  void Write(const std::string& name, const QByteArray& value, const std::optional<std::string>& text,
             const std::optional<std::int32_t>& integer);
  QByteArray RewrittenByQSettings(const QByteArray& file, const std::string& name,
                                  const std::optional<std::string>& text,
                                  const std::optional<std::int32_t>& integer);
  bool HoldsWhatTheMeterCannotRead(const QByteArray& file);
  bool KeepCopyIfNeeded(const QByteArray& file);
  bool KeepCopy();

  QString FilePath;
  std::unique_ptr<QSettings> Store;  // the file as read, between OpenKey and CloseKey
  bool CopyChecked = false;          // the file was looked at before this object's first write
  bool CopyKept = false;             // and a copy of it kept
  QByteArray Original;               // the file as it was before this object's first write
};

}  // namespace ppm
