#pragma once
// The meter's persistent values, their names in the store, and the read and write passes.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/Ballistics.h"

namespace ppm {

// The calibration a meter starts with when none is stored: the empty text the read pass gives
// becomes this at start-up.
inline constexpr const char* DefaultCalText = "-12";

// The loudness targets the meter offers, LUFS: EBU R 128 first (the first-run one), ATSC A/85,
// and two that streaming services normalise to. A stored number that is none of them reads as
// the first: the strip never measures against a target nobody chose.
inline constexpr std::int32_t LoudnessTargetsLufs[] = {-23, -24, -16, -14};
constexpr bool KnownLoudnessTarget(std::int32_t lufs) {
  for (const std::int32_t target : LoudnessTargetsLufs) {
    if (target == lufs) return true;
  }
  return false;
}

// The initialisers are the first-run values: what the read pass gives for a value that cannot be
// read. A first run is a 420-pixel meter at (200, 200), not on top, with the label strip and the
// -6 dB law; the empty calibration becomes DefaultCalText at start-up.
struct Settings {
  std::string CalText;           // calibration as typed, dBFS that reads mark 4
  std::int32_t MeterSize = 420;  // window width in pixels; takes effect at the next start
  bool OnTop = false;            // meter window stays above other windows
  bool ShowMS = true;            // label strip with the M-S button shown
  bool Msix = true;              // -6 dB M-S law (true) or -3 dB law (false)
  std::int32_t StartLeft = 200;  // window left edge at start, screen pixels
  std::int32_t StartTop = 200;   // window top edge at start, screen pixels
  std::string Source;            // what to meter: empty the default input, "@DEFAULT_MONITOR@"
                                 // what the computer plays, otherwise a source's name
  Ballistics Needles = Ballistics::Classic;  // what moves the needles
  bool TruePeakLamps = false;    // the over lamps look at the true peak (else the sample peak)
  bool PeakReadout = false;      // the highest level since a reset shown in the label strip
  bool Loudness = false;         // the loudness strip shown below the dials
  std::int32_t LoudnessTarget = LoudnessTargetsLufs[0];  // the loudness aimed at, LUFS
  bool Correlation = false;      // the phase-correlation meter shown below the dials
  bool Goniometer = false;       // the goniometer (stereo picture) shown below the dials
};

// How the lamps' choice is stored: "sample" or "true".
inline constexpr const char* SamplePeakLampsName = "sample";
inline constexpr const char* TruePeakLampsName = "true";

// The stored values: each one's name, and in its type the kind the store holds it as, text or a
// 32-bit integer (true/false values are integers, 0 for false). "OnTop" is read and "ontop"
// written: the store compares names without regard to case, so both name one value.
struct TextValue {
  const char* Name;
};
struct IntegerValue {
  const char* Name;
};
namespace SettingsName {
inline constexpr TextValue Cal{"cal"};
inline constexpr IntegerValue Size{"Size"};
inline constexpr IntegerValue OnTopRead{"OnTop"};
inline constexpr IntegerValue OnTopWritten{"ontop"};
inline constexpr IntegerValue ShowMS{"ShowMS"};
inline constexpr IntegerValue Msix{"Msix"};
inline constexpr IntegerValue Left{"left"};
inline constexpr IntegerValue Top{"top"};
inline constexpr TextValue Source{"Source"};
inline constexpr TextValue NeedleBallistics{"Ballistics"};
inline constexpr TextValue OverLamps{"OverLamps"};
inline constexpr IntegerValue PeakReadout{"PeakReadout"};
inline constexpr IntegerValue Loudness{"Loudness"};
inline constexpr IntegerValue LoudnessTarget{"LoudnessTarget"};
inline constexpr IntegerValue Correlation{"Correlation"};
inline constexpr IntegerValue Goniometer{"Goniometer"};
}  // namespace SettingsName

// A stored value of either kind, for a backend that goes through all of them.
struct StoredValue {
  constexpr StoredValue(TextValue value) : Name(value.Name), Text(true) {}
  constexpr StoredValue(IntegerValue value) : Name(value.Name), Text(false) {}
  const char* Name;
  bool Text;  // held as text (else as an integer)
};
// Every value the read pass reads.
inline constexpr StoredValue StoredValues[] = {
    SettingsName::Cal,    SettingsName::Size, SettingsName::OnTopRead, SettingsName::ShowMS,
    SettingsName::Msix,   SettingsName::Left, SettingsName::Top,       SettingsName::Source,
    SettingsName::NeedleBallistics, SettingsName::OverLamps, SettingsName::PeakReadout,
    SettingsName::Loudness, SettingsName::LoudnessTarget, SettingsName::Correlation,
    SettingsName::Goniometer};

// A failed settings operation that the caller shows in the default error box.
class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key-and-value operations a pass needs of the place the settings live (the settings key).
// Value names are compared without regard to case. Reads answer nothing on failure (missing,
// wrong type); a refused write throws SettingsError("Failed to set data for '<name>'") and has
// reached the store before the call returns, so the failing value is the one named.
class SettingsBackend {
 public:
  virtual ~SettingsBackend() = default;
  virtual bool OpenKey() = 0;
  virtual std::optional<std::string> ReadText(const std::string& name) = 0;
  virtual std::optional<std::int32_t> ReadInteger(const std::string& name) = 0;
  virtual void WriteText(const std::string& name, const std::string& value) = 0;
  virtual void WriteInteger(const std::string& name, std::int32_t value) = 0;
  virtual void CloseKey() = 0;
};

// The message of a refused write, one copy for every backend.
std::string WriteRefusedText(const std::string& name);

// Fills settings from the store, each value with its own fallback. A key that cannot be opened
// gives every value its fallback too, so that the meter never starts with a width of 0.
void ReadSettings(Settings& settings, SettingsBackend& backend);
// Whether the store holds a position, "left" and "top" both readable: a start without one is the
// first start on this store, whatever else it holds. A pass of its own, opened and closed.
bool PositionStored(SettingsBackend& backend);
// The confirm pass: every value in a fixed order; a refused write ends the pass (the
// SettingsError goes to the caller) and leaves the earlier writes standing.
void WriteSettings(const Settings& settings, SettingsBackend& backend, std::int32_t windowLeft,
                   std::int32_t windowTop);
// The close pass: "left" and "top" alone.
void WritePosition(SettingsBackend& backend, std::int32_t windowLeft, std::int32_t windowTop);

}  // namespace ppm
