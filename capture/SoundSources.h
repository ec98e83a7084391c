#pragma once
// What the meter records from: the choice a user makes (the server's default input, what the
// computer plays, or one source by name), the sources there are to choose from, and the source the
// record stream is on now with the volume it reads at. A device that offers a choice implements
// this beside WaveInput.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ppm {

// The stored choice: empty for the default input, this for the default output's monitor (what
// the computer plays, following the default output), otherwise a source's name.
inline constexpr std::string_view PlaybackChoice = "@DEFAULT_MONITOR@";
// On the command line the default input may also be named so.
inline constexpr std::string_view DefaultInputChoice = "@DEFAULT_SOURCE@";

struct SoundSource {
  std::string Name;         // the server's name, what a choice stores
  std::string Description;  // what a person reads
  bool IsMonitor = false;   // the monitor of an output: what it plays
};

// Whether sound comes: a lost server and a recording that brings nothing both read as silence.
enum class InputCondition {
  Sounding,  // the recording brings sound (or the device has not begun)
  NoSound,   // recording, but nothing arrives: a suspended source, a stalled device
  NoServer,  // the sound server went away or ended the recording: reconnecting
};

// The source the record stream is on, as the tooltip and the dialog show it.
struct MeteredSource {
  InputCondition Condition = InputCondition::Sounding;
  std::string ConditionText;  // why no sound comes, in the server's words where it gave any
  bool Known = false;        // the stream is on a source the server has described
  std::string Name;
  std::string Description;
  std::string MonitorOf;     // for a monitor: the description of the output it monitors
  bool Fallback = false;     // the chosen source is not there: the server's choice stands in
  std::string ChosenName;    // the choice that is not there, when Fallback
  // How the input row named that choice while it was there in this run; empty if it never was.
  std::string ChosenDescription;
  // What the standing choices record now, as the server describes them; empty while unknown.
  std::string DefaultInputDescription;  // the server's default source ("Default input")
  std::string PlaybackDescription;      // the default output, whose monitor "Playback" records
  int VolumePercent = 100;   // the source's volume, its loudest channel
  double VolumeDb = 0.0;     // the same in dB: how much lower every reading is
  bool Muted = false;
};

class SoundSources {
 public:
  virtual ~SoundSources() = default;
  // The sources there are now, inputs and monitors, in the server's order.
  virtual std::vector<SoundSource> Sources() const = 0;
  virtual MeteredSource Metered() const = 0;
  // Records from this choice from now on: at the open, or by moving the running stream, which
  // keeps recording into the same buffers.
  virtual void Choose(const std::string& choice) = 0;
  // The metered source at 100 % and unmuted, so that the calibration reads true.
  virtual void SetFullVolume() = 0;
  // Called, from any thread, whenever the sources or the metered source change.
  virtual void SetChangeCallback(std::function<void()> changed) = 0;
};

}  // namespace ppm
