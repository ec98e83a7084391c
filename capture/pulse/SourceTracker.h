#pragma once
// The server's sources, its default input and output, and the record stream's place among them,
// kept current from the server's subscription events; keeps the stream on the user's choice
// (following the default output for "Playback", returning to a named source when it comes back).
// Everything here runs on the PulseAudio loop's thread or under its lock.
//
// PipeWire's PulseAudio server keeps a record stream begun on a monitor capturing from an output:
// moved to an input that is the default one, it lands on the default output's monitor instead. On
// PipeWire such a stream is therefore replaced by a new one on the input, not moved.

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "capture/SoundSources.h"

struct pa_context;
struct pa_stream;

namespace ppm {

class SourceTracker {
 public:
  // changed: called in the device's loop whenever the picture changed. replace: asked to put a new
  // record stream on the source in place of the one it has (see above); it calls NewStream.
  SourceTracker(std::function<void()> changed, std::function<void(const std::string&)> replace)
      : Changed(std::move(changed)), Replace(std::move(replace)) {}

  // Subscribes to the server's source, sink and server events and asks for the first picture.
  void Attach(pa_context* context);
  void Detach();
  // A new record stream is being connected to the source (null: the server's default); until
  // SetStream, there is none to keep on the choice.
  void NewStream(const char* source);
  // The record stream to keep on the choice, once it is ready; null when there is none.
  void SetStream(pa_stream* stream);
  // The user's choice; with a stream, moves it there at once.
  void SetChoice(std::string choice);
  const std::string& Choice() const { return ChoiceText; }
  // The device name a new record stream connects to for the choice (null: the server's default).
  const char* ConnectName() const;
  // The stream was moved by the server (its source went away) or by us.
  void StreamMoved();

  std::vector<SoundSource> Sources() const;
  MeteredSource Metered() const;
  void SetFullVolume();

 private:
  struct Source {
    std::uint32_t Index = 0;
    SoundSource Public;
    std::uint32_t MonitorOfSink = 0xFFFFFFFFu;  // the sink it monitors, or none
    std::uint32_t VolumeMax = 0;                // the loudest channel, PA_VOLUME_NORM is 100 %
    std::uint8_t Channels = 0;
    bool Muted = false;
  };
  struct Sink {
    std::uint32_t Index = 0;
    std::string Name;
    std::string Description;
    std::string MonitorSource;
  };

  void Refresh();
  void Reconcile();
  const Source* FindSource(const std::string& name) const;
  const Source* FindSource(std::uint32_t index) const;
  bool IsMonitor(const std::string& name) const;
  std::string TargetOfChoice() const;
  void MoveStreamTo(const std::string& source);

  // The server's callbacks, which reach the private state.
  friend struct SourceTrackerCallbacks;

  std::function<void()> Changed;
  std::function<void(const std::string&)> Replace;
  pa_context* Context = nullptr;
  pa_stream* Stream = nullptr;
  std::string ChoiceText;
  std::string ChosenDescription;  // the chosen source's description, kept while it is away
  std::vector<Source> KnownSources;
  std::vector<Sink> KnownSinks;
  std::vector<Source> IncomingSources;  // filled by a listing, swapped in at its end
  std::vector<Sink> IncomingSinks;
  std::string DefaultSinkName;
  std::string DefaultSourceName;
  std::string MovingTo;  // a move asked of the server and not yet answered
  bool OnPipeWire = false;
  bool StreamBegunOnMonitor = false;
};

}  // namespace ppm
