#include "settings/Settings.h"

namespace ppm {

std::string WriteRefusedText(const std::string& name) {
  return "Failed to set data for '" + name + "'";
}

void ReadSettings(Settings& settings, SettingsBackend& backend) {
  const Settings firstRun;
  const bool open = backend.OpenKey();
  const auto integer = [&](IntegerValue value, std::int32_t fallback) {
    return open ? backend.ReadInteger(value.Name).value_or(fallback) : fallback;
  };
  // A true/false value is true for any stored number but 0.
  const auto flag = [&](IntegerValue value, bool fallback) {
    if (!open) {
      return fallback;
    }
    const std::optional<std::int32_t> stored = backend.ReadInteger(value.Name);
    return stored ? *stored != 0 : fallback;
  };
  const auto text = [&](TextValue value, const std::string& fallback) {
    return open ? backend.ReadText(value.Name).value_or(fallback) : fallback;
  };
  // A missing "cal" is the empty text, which start-up turns into the default calibration.
  settings.CalText = text(SettingsName::Cal, firstRun.CalText);
  settings.MeterSize = integer(SettingsName::Size, firstRun.MeterSize);
  settings.OnTop = flag(SettingsName::OnTopRead, firstRun.OnTop);
  settings.ShowMS = flag(SettingsName::ShowMS, firstRun.ShowMS);
  settings.Msix = flag(SettingsName::Msix, firstRun.Msix);
  settings.StartLeft = integer(SettingsName::Left, firstRun.StartLeft);
  settings.StartTop = integer(SettingsName::Top, firstRun.StartTop);
  settings.Source = text(SettingsName::Source, firstRun.Source);
  // A name that is none of the ballistics (a newer meter's, or mistyped) starts the classic ones.
  settings.Needles = BallisticsNamed(text(SettingsName::NeedleBallistics, ""))
                         .value_or(firstRun.Needles);
  settings.TruePeakLamps = text(SettingsName::OverLamps, "") == TruePeakLampsName;
  settings.PeakReadout = flag(SettingsName::PeakReadout, firstRun.PeakReadout);
  settings.Loudness = flag(SettingsName::Loudness, firstRun.Loudness);
  const std::int32_t target = integer(SettingsName::LoudnessTarget, firstRun.LoudnessTarget);
  settings.LoudnessTarget = KnownLoudnessTarget(target) ? target : firstRun.LoudnessTarget;
  settings.Correlation = flag(SettingsName::Correlation, firstRun.Correlation);
  settings.Goniometer = flag(SettingsName::Goniometer, firstRun.Goniometer);
  backend.CloseKey();
}

bool PositionStored(SettingsBackend& backend) {
  const bool stored = backend.OpenKey() && backend.ReadInteger(SettingsName::Left.Name).has_value() &&
                      backend.ReadInteger(SettingsName::Top.Name).has_value();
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

void Write(SettingsBackend& backend, TextValue value, const std::string& text) {
  backend.WriteText(value.Name, text);
}
void Write(SettingsBackend& backend, IntegerValue value, std::int32_t integer) {
  backend.WriteInteger(value.Name, integer);
}

}  // namespace

void WriteSettings(const Settings& settings, SettingsBackend& backend, std::int32_t windowLeft,
                   std::int32_t windowTop) {
  const OpenPass pass(backend);
  Write(backend, SettingsName::Cal, settings.CalText);
  Write(backend, SettingsName::OnTopWritten, settings.OnTop ? 1 : 0);
  Write(backend, SettingsName::Msix, settings.Msix ? 1 : 0);
  Write(backend, SettingsName::ShowMS, settings.ShowMS ? 1 : 0);
  Write(backend, SettingsName::Size, settings.MeterSize);
  Write(backend, SettingsName::Left, windowLeft);
  Write(backend, SettingsName::Top, windowTop);
  Write(backend, SettingsName::Source, settings.Source);
  Write(backend, SettingsName::NeedleBallistics, std::string(BallisticsName(settings.Needles)));
  Write(backend, SettingsName::OverLamps,
        settings.TruePeakLamps ? TruePeakLampsName : SamplePeakLampsName);
  Write(backend, SettingsName::PeakReadout, settings.PeakReadout ? 1 : 0);
  Write(backend, SettingsName::Loudness, settings.Loudness ? 1 : 0);
  Write(backend, SettingsName::LoudnessTarget, settings.LoudnessTarget);
  Write(backend, SettingsName::Correlation, settings.Correlation ? 1 : 0);
  Write(backend, SettingsName::Goniometer, settings.Goniometer ? 1 : 0);
}

void WritePosition(SettingsBackend& backend, std::int32_t windowLeft, std::int32_t windowTop) {
  const OpenPass pass(backend);
  Write(backend, SettingsName::Left, windowLeft);
  Write(backend, SettingsName::Top, windowTop);
}

}  // namespace ppm
