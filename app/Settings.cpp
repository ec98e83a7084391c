#include "app/Settings.h"

namespace ppm {

namespace {

// What a value that cannot be read becomes. The first run, with nothing stored, reads exactly
// these: a 420-pixel meter at (200, 200), not on top, with the label strip and the -6 dB law.
constexpr std::int32_t FallbackMeterSizePx = 420;
constexpr bool FallbackOnTop = false;
constexpr bool FallbackShowMS = true;
constexpr bool FallbackMsix = true;
constexpr std::int32_t FallbackLeftPx = 200;
constexpr std::int32_t FallbackTopPx = 200;

}  // namespace

std::string WriteRefusedText(const std::string& name) {
  return "Failed to set data for '" + name + "'";
}

void ReadSettings(Settings& settings, SettingsBackend& backend) {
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
  // "cal" has no fallback of its own: a missing one is the empty text, which start-up turns into
  // the default calibration.
  settings.CalText = open ? backend.ReadText(SettingsName::Cal).value_or(std::string())
                          : std::string();
  settings.MeterSize = integer(SettingsName::Size, FallbackMeterSizePx);
  settings.OnTop = flag(SettingsName::OnTopRead, FallbackOnTop);
  settings.ShowMS = flag(SettingsName::ShowMS, FallbackShowMS);
  settings.Msix = flag(SettingsName::Msix, FallbackMsix);
  settings.StartLeft = integer(SettingsName::Left, FallbackLeftPx);
  settings.StartTop = integer(SettingsName::Top, FallbackTopPx);
  backend.CloseKey();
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
}

void WritePosition(SettingsBackend& backend, std::int32_t windowLeft, std::int32_t windowTop) {
  const OpenPass pass(backend);
  backend.WriteInteger(SettingsName::Left, windowLeft);
  backend.WriteInteger(SettingsName::Top, windowTop);
}

}  // namespace ppm
