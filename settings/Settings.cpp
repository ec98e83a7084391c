#include "settings/Settings.h"

namespace ppm {

std::string WriteRefusedText(const std::string& name) {
  return "Failed to set data for '" + name + "'";
}

void ReadSettings(Settings& settings, SettingsBackend& backend) {
  const Settings firstRun;
  const bool open = backend.OpenKey();
  const auto integer = [&](const char* name, std::int32_t fallback) {
    return open ? backend.ReadInteger(name).value_or(fallback) : fallback;
  };
  // A true/false value is true for any stored number but 0.
  const auto flag = [&](const char* name, bool fallback) {
    if (!open) {
      return fallback;
    }
    const std::optional<std::int32_t> stored = backend.ReadInteger(name);
    return stored ? *stored != 0 : fallback;
  };
  // A missing "cal" is the empty text, which start-up turns into the default calibration.
  settings.CalText = open ? backend.ReadText(SettingsName::Cal).value_or(firstRun.CalText)
                          : firstRun.CalText;
  settings.MeterSize = integer(SettingsName::Size, firstRun.MeterSize);
  settings.OnTop = flag(SettingsName::OnTopRead, firstRun.OnTop);
  settings.ShowMS = flag(SettingsName::ShowMS, firstRun.ShowMS);
  settings.Msix = flag(SettingsName::Msix, firstRun.Msix);
  settings.StartLeft = integer(SettingsName::Left, firstRun.StartLeft);
  settings.StartTop = integer(SettingsName::Top, firstRun.StartTop);
  settings.Source = open ? backend.ReadText(SettingsName::Source).value_or(firstRun.Source)
                         : firstRun.Source;
  backend.CloseKey();
}

bool PositionStored(SettingsBackend& backend) {
  const bool stored = backend.OpenKey() && backend.ReadInteger(SettingsName::Left).has_value() &&
                      backend.ReadInteger(SettingsName::Top).has_value();
  backend.CloseKey();
  return stored;
}

namespace {

// Closes the key also when a write throws, so that a refused pass leaves nothing open.
class OpenPass {
 public:
  explicit OpenPass(SettingsBackend& backend) : Backend(backend) { Backend.OpenKey(); }
  ~OpenPass() { Backend.CloseKey(); }
  OpenPass(const OpenPass&) = delete;
  OpenPass& operator=(const OpenPass&) = delete;

 private:
  SettingsBackend& Backend;
};

}  // namespace

void WriteSettings(const Settings& settings, SettingsBackend& backend, std::int32_t windowLeft,
                   std::int32_t windowTop) {
  const OpenPass pass(backend);
  backend.WriteText(SettingsName::Cal, settings.CalText);
  backend.WriteInteger(SettingsName::OnTopWritten, settings.OnTop ? 1 : 0);
  backend.WriteInteger(SettingsName::Msix, settings.Msix ? 1 : 0);
  backend.WriteInteger(SettingsName::ShowMS, settings.ShowMS ? 1 : 0);
  backend.WriteInteger(SettingsName::Size, settings.MeterSize);
  backend.WriteInteger(SettingsName::Left, windowLeft);
  backend.WriteInteger(SettingsName::Top, windowTop);
  backend.WriteText(SettingsName::Source, settings.Source);
}

void WritePosition(SettingsBackend& backend, std::int32_t windowLeft, std::int32_t windowTop) {
  const OpenPass pass(backend);
  backend.WriteInteger(SettingsName::Left, windowLeft);
  backend.WriteInteger(SettingsName::Top, windowTop);
}

}  // namespace ppm
