/*
 * Keeps a copy of the server's sources, sinks and default names, and steers the record stream to
 * the user's choice. A server event leads to Refresh, whose three requests are answered in the
 * callbacks; these store the answer and call Reconcile, which asks for a move when the stream is
 * not where the choice wants it. While MovingTo is set, Reconcile asks for nothing more. For each
 * new stream NewStream comes before SetStream, and Context and Stream are borrowed pointers that
 * Detach only forgets.
 */
#include "capture/pulse/SourceTracker.h"

#include <pulse/pulseaudio.h>

#include <cmath>
#include <cstring>

namespace ppm {

// The library takes plain function pointers, so these are static and find their tracker through
// the pointer given with each request.
struct SourceTrackerCallbacks {
  static void OnEvent(pa_context*, pa_subscription_event_type_t, std::uint32_t, void* self) {
    // Any change of a source, a sink or the defaults: the picture is read again whole. The
    // server has a handful of each, and changes come at a person's pace.
    static_cast<SourceTracker*>(self)->Refresh();
  }

  static void OnServer(pa_context*, const pa_server_info* info, void* self) {
    auto& tracker = *static_cast<SourceTracker*>(self);
    // Null means the request failed; the names known so far stay.
    if (info == nullptr) return;
    tracker.DefaultSinkName = info->default_sink_name != nullptr ? info->default_sink_name : "";
    tracker.DefaultSourceName = info->default_source_name != nullptr ? info->default_source_name : "";
    // PipeWire's server calls itself "PulseAudio (on PipeWire x.y.z)".
    tracker.OnPipeWire = info->server_name != nullptr && std::strstr(info->server_name, "PipeWire") != nullptr;
    tracker.Reconcile();
  }

  static void OnSource(pa_context*, const pa_source_info* info, int eol, void* self) {
    auto& tracker = *static_cast<SourceTracker*>(self);
    if (eol != 0) {
      // Only a complete listing replaces the known sources. A failed one is thrown away and the
      // earlier picture stands.
      if (eol > 0) tracker.KnownSources.swap(tracker.IncomingSources);
      tracker.IncomingSources.clear();
      tracker.Reconcile();
      return;
    }
    SourceTracker::Source source;
    source.Index = info->index;
    source.Public.Name = info->name != nullptr ? info->name : "";
    source.Public.Description = info->description != nullptr ? info->description : source.Public.Name;
    source.Public.IsMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    source.MonitorOfSink = info->monitor_of_sink;
    source.VolumeMax = pa_cvolume_max(&info->volume);
    // Kept for SetFullVolume, which must send a volume with the source's own number of channels.
    source.Channels = info->volume.channels;
    source.Muted = info->mute != 0;
    tracker.IncomingSources.push_back(std::move(source));
  }

  static void OnSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto& tracker = *static_cast<SourceTracker*>(self);
    if (eol != 0) {
      // As for the sources, a failed listing leaves the known sinks alone.
      if (eol > 0) tracker.KnownSinks.swap(tracker.IncomingSinks);
      tracker.IncomingSinks.clear();
      tracker.Reconcile();
      return;
    }
    SourceTracker::Sink sink;
    sink.Index = info->index;
    sink.Name = info->name != nullptr ? info->name : "";
    sink.Description = info->description != nullptr ? info->description : sink.Name;
    sink.MonitorSource = info->monitor_source_name != nullptr ? info->monitor_source_name : "";
    tracker.IncomingSinks.push_back(std::move(sink));
  }

  static void OnMoved(pa_context*, int, void* self) {
    auto& tracker = *static_cast<SourceTracker*>(self);
    // Cleared before Reconcile, which does nothing to the stream while a move is pending. A choice
    // made during this move therefore gets its own move now.
    tracker.MovingTo.clear();
    tracker.Reconcile();
  }
};

namespace {

// Giving up the reference does not cancel the request; its callback still comes. The operation is
// null when the request could not be made.
void Release(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

}  // namespace

void SourceTracker::Attach(pa_context* context) {
  Context = context;
  pa_context_set_subscribe_callback(Context, SourceTrackerCallbacks::OnEvent, this);
  const auto mask = static_cast<pa_subscription_mask_t>(
      PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
  Release(pa_context_subscribe(Context, mask, nullptr, nullptr));
  // The subscription reports only changes, so the present state has to be asked for.
  Refresh();
}

// The choice and the known lists stay, so that after a reconnection ConnectName still answers with
// the user's choice.
void SourceTracker::Detach() {
  if (Context != nullptr) pa_context_set_subscribe_callback(Context, nullptr, nullptr);
  Context = nullptr;
  Stream = nullptr;
  MovingTo.clear();
}

void SourceTracker::NewStream(const char* source) {
  Stream = nullptr;
  MovingTo.clear();
  // Records where the stream begins, not where it is later: the mark outlasts moves and changes
  // only with the next stream. A null source counts as no monitor.
  StreamBegunOnMonitor = source != nullptr && IsMonitor(source);
}

void SourceTracker::SetStream(pa_stream* stream) {
  Stream = stream;
  Reconcile();
}

void SourceTracker::SetChoice(std::string choice) {
  // The default input is held as an empty text, which the other methods test for.
  if (choice == DefaultInputChoice) choice.clear();
  // The remembered description belongs to the previous choice.
  if (choice != ChoiceText) ChosenDescription.clear();
  ChoiceText = std::move(choice);
  // The default input is today's behaviour: the server's own routing. Chosen anew, it means the
  // default source now.
  if (ChoiceText.empty() && Stream != nullptr && !DefaultSourceName.empty()) {
    // Reconcile would not do this, since an empty choice has no target there.
    MoveStreamTo(DefaultSourceName);
  }
  Reconcile();
}

// The pointer reaches into ChoiceText and holds only until the next SetChoice.
const char* SourceTracker::ConnectName() const {
  return ChoiceText.empty() ? nullptr : ChoiceText.c_str();
}

void SourceTracker::StreamMoved() { Reconcile(); }

// Reconcile runs after each answer, so it can meet a half-new picture. At first, with the default
// sink named but no sinks listed, "Playback" has no target and the stream stays put.
void SourceTracker::Refresh() {
  if (Context == nullptr) return;
  Release(pa_context_get_server_info(Context, SourceTrackerCallbacks::OnServer, this));
  Release(pa_context_get_sink_info_list(Context, SourceTrackerCallbacks::OnSink, this));
  Release(pa_context_get_source_info_list(Context, SourceTrackerCallbacks::OnSource, this));
}

// The result points into KnownSources and is good only until the next listing replaces it.
const SourceTracker::Source* SourceTracker::FindSource(const std::string& name) const {
  for (const Source& source : KnownSources)
    if (source.Public.Name == name) return &source;
  return nullptr;
}

const SourceTracker::Source* SourceTracker::FindSource(std::uint32_t index) const {
  for (const Source& source : KnownSources)
    if (source.Index == index) return &source;
  return nullptr;
}

bool SourceTracker::IsMonitor(const std::string& name) const {
  // This choice stands for the default output's monitor and needs no lookup.
  if (name == PlaybackChoice) return true;
  const Source* source = FindSource(name);
  // Before the server's list has come, the name tells: the server names a monitor "<output>.monitor".
  if (source == nullptr) return name.ends_with(".monitor");
  return source->Public.IsMonitor;
}

// Where the stream should be for the choice now; empty where the server decides.
std::string SourceTracker::TargetOfChoice() const {
  if (ChoiceText.empty()) return {};
  if (ChoiceText == PlaybackChoice) {
    for (const Sink& sink : KnownSinks)
      if (sink.Name == DefaultSinkName) return sink.MonitorSource;
    return {};
  }
  // A named source that is not there leaves the stream where the server put it.
  return FindSource(ChoiceText) != nullptr ? ChoiceText : std::string();
}

// Asks for nothing when the stream is not ready or is already on its way to this source.
void SourceTracker::MoveStreamTo(const std::string& source) {
  if (Context == nullptr || Stream == nullptr || source.empty() || source == MovingTo) return;
  if (pa_stream_get_state(Stream) != PA_STREAM_READY) return;
  // For example, going from "Playback" to a microphone replaces the stream on PipeWire, while
  // another server is asked to move it. MovingTo stays unset here because no move will be
  // answered.
  if (OnPipeWire && StreamBegunOnMonitor && !IsMonitor(source)) {
    if (Replace) Replace(source);
    return;
  }
  MovingTo = source;
  Release(pa_context_move_source_output_by_name(Context, pa_stream_get_index(Stream), source.c_str(),
                                                SourceTrackerCallbacks::OnMoved, this));
}

// Runs after every answer, move and change of choice or stream, and may be repeated freely: a
// stream already on its target is left alone.
void SourceTracker::Reconcile() {
  // A chosen source that goes away is still named as the user knew it.
  if (const Source* chosen = ChoiceText.empty() ? nullptr : FindSource(ChoiceText)) {
    ChosenDescription = chosen->Public.Description;
  }
  if (Stream != nullptr && pa_stream_get_state(Stream) == PA_STREAM_READY && MovingTo.empty()) {
    const std::string target = TargetOfChoice();
    const char* current = pa_stream_get_device_name(Stream);
    if (!target.empty() && (current == nullptr || target != current)) MoveStreamTo(target);
  }
  // Called even when nothing differs, up to three times for one Refresh.
  if (Changed) Changed();
}

std::vector<SoundSource> SourceTracker::Sources() const {
  std::vector<SoundSource> sources;
  sources.reserve(KnownSources.size());
  for (const Source& source : KnownSources) sources.push_back(source.Public);
  return sources;
}

// Fills in what is known so far: the default descriptions need no stream, but the rest waits until
// the stream is ready and its source is listed. Until then Known is not set here.
MeteredSource SourceTracker::Metered() const {
  MeteredSource metered;
  if (const Source* input = FindSource(DefaultSourceName)) metered.DefaultInputDescription = input->Public.Description;
  for (const Sink& sink : KnownSinks)
    if (sink.Name == DefaultSinkName) metered.PlaybackDescription = sink.Description;
  if (Stream == nullptr || pa_stream_get_state(Stream) != PA_STREAM_READY) return metered;
  const Source* source = FindSource(pa_stream_get_device_index(Stream));
  if (source == nullptr) return metered;
  metered.Known = true;
  metered.Name = source->Public.Name;
  metered.Description = source->Public.Description;
  for (const Sink& sink : KnownSinks)
    if (sink.Index == source->MonitorOfSink) metered.MonitorOf = sink.Description;
  const bool named = !ChoiceText.empty() && ChoiceText != PlaybackChoice;
  // The chosen source is away, so the stream records another one; the description remembered by
  // Reconcile lets the user recognise the missing one.
  if (named && FindSource(ChoiceText) == nullptr) {
    metered.Fallback = true;
    metered.ChosenName = ChoiceText;
    metered.ChosenDescription = ChosenDescription;
  }
  // Half of PA_VOLUME_NORM gives 50, and an amplified source gives more than 100. The decibels
  // follow the server's cubic scale, so that same half is about -18 dB; zero has no finite level
  // and becomes minus infinity.
  metered.VolumePercent =
      static_cast<int>(std::lround(100.0 * source->VolumeMax / static_cast<double>(PA_VOLUME_NORM)));
  metered.VolumeDb = source->VolumeMax == 0 ? -INFINITY : pa_sw_volume_to_dB(source->VolumeMax);
  metered.Muted = source->Muted;
  return metered;
}

// Acts on the source the stream is really on, which during a fallback is not the chosen one.
// Nothing is stored here: the server's change event brings the new volume back through Refresh.
void SourceTracker::SetFullVolume() {
  if (Context == nullptr || Stream == nullptr) return;
  const Source* source = FindSource(pa_stream_get_device_index(Stream));
  if (source == nullptr) return;
  pa_cvolume full;
  pa_cvolume_set(&full, source->Channels, PA_VOLUME_NORM);
  Release(pa_context_set_source_volume_by_index(Context, source->Index, &full, nullptr, nullptr));
  // Muting is separate from the volume, so a muted source would stay silent at 100 % without this.
  Release(pa_context_set_source_mute_by_index(Context, source->Index, 0, nullptr, nullptr));
}

}  // namespace ppm
