#pragma once
// The settings key as an INI file read and written through QSettings.

#include <QString>
#include <memory>

#include "settings/Settings.h"

class QSettings;

namespace ppm {

// Reads: an integer only from a text that is wholly a signed 32-bit decimal number (what
// QSettings writes for an int), a text only from a stored text; anything else reads as missing.
// Writes: each value reaches the file (QSaveFile: a whole new file renamed over the old one,
// under QSettings' lock file) before the call returns.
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
  void ReplaceOtherCases(const QString& name);
  void Commit(const std::string& name);

  QString FilePath;
  std::unique_ptr<QSettings> Store;  // the open key, between OpenKey and CloseKey
};

}  // namespace ppm
