#include "capture/pulse/StreamConnection.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <cstdint>

#include "capture/CaptureFormat.h"
#include "capture/pulse/RecordFragment.h"

namespace ppm {

namespace {

constexpr pa_usec_t OpenTimeoutUsec = 2 * PA_USEC_PER_SEC;
// What the stream keeps while no buffer is queued (the GUI thread is late): 20 buffers, 250 ms.
// A longer stall loses the newest sound rather than showing ever older sound.
constexpr std::uint32_t BacklogBytes = 20 * BufferBytes;
constexpr char ClientName[] = "PPM";

// A connection that failed so: no server listens there, or none answered in time. Anything else
// (refused access, a protocol error) comes from a server that is there.
bool NoServerAnswers(int error) {
  return error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_TIMEOUT;
}

std::string LostText(const char* what, int error) {
  return std::string("The sound input stopped: ") + what + " (" + pa_strerror(error) +
         "). Reconnecting.";
}

}  // namespace

StreamConnection::StreamConnection(PulseLoop& loop, const StreamIdentity& identity,
                                   SourceTracker& tracker, Needs& needs)
    : Loop(loop),
      Identity(identity),
      Tracker(tracker),
      Others(needs),
      Reconnects(loop.Api(), [this] { Reconnect(); }) {}

StreamConnection::~StreamConnection() {
  if (OpenTimer != nullptr) Loop.Api()->time_free(OpenTimer);
  Tracker.Detach();
  FreeStream();
  FreeContext();
}

StreamConnection::Opening StreamConnection::Open() {
  const bool connecting = StartContext();
  if (Context == nullptr) return Opening::Failed;
  if (!connecting || !PA_CONTEXT_IS_GOOD(pa_context_get_state(Context))) {
    // Refused before any wait: no server listens where the meter looks for one.
    return NoServerAnswers(pa_context_errno(Context)) ? WaitForServer() : Opening::Failed;
  }
  // One deadline for the connection and the stream together.
  OpenTimer = pa_context_rttime_new(Context, pa_rtclock_now() + OpenTimeoutUsec, OnOpenTimeout, this);
  if (OpenTimer == nullptr) return Opening::Failed;
  const bool connected = WaitUntil([this] {
    const pa_context_state_t state = pa_context_get_state(Context);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (!connected || pa_context_get_state(Context) != PA_CONTEXT_READY) {
    // Nobody there, or nobody answering in time, is a server yet to come (a meter started at
    // login may start before the user's sound server); a server that answers and refuses is not.
    if (!connected || NoServerAnswers(pa_context_errno(Context))) return WaitForServer();
    return Opening::Failed;
  }

  Tracker.Attach(Context);
  // A chosen source that is not there: the server's default stands in, and the tracker tells.
  if (!ConnectStream(Tracker.ConnectName()) &&
      (Tracker.ConnectName() == nullptr || !ConnectStream(nullptr))) {
    return Opening::Failed;
  }
  Tracker.SetStream(Stream);
  Loop.Api()->time_free(OpenTimer);
  OpenTimer = nullptr;
  Opened = true;
  return Opening::Connected;
}

// No server at the open: the device opens as after a loss, handing back silence and asking for a
// server (four times a second at first, then every second) until one answers; then it records the
// choice.
StreamConnection::Opening StreamConnection::WaitForServer() {
  if (OpenTimer != nullptr) Loop.Api()->time_free(OpenTimer);
  OpenTimer = nullptr;
  OpenTimedOut = false;
  DropConnection();
  Opened = true;
  Reconnects.Restart();
  Reconnects.Later();
  return Opening::NoServer;
}

// Connects a corked record stream to the source (null: the server's default) and waits for it.
bool StreamConnection::ConnectStream(const char* source) {
  if (!StartRecordStream(source, true)) return false;
  const bool ready = WaitUntil([this] {
    const pa_stream_state_t state = pa_stream_get_state(Stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  return ready && pa_stream_get_state(Stream) == PA_STREAM_READY;
}

// Waits on the loop's signal, lock held, until ready() or the open's deadline.
bool StreamConnection::WaitUntil(const std::function<bool()>& ready) {
  while (!ready()) {
    if (OpenTimedOut) return false;
    Loop.Wait();
  }
  return true;
}

// A new context for the meter, connecting; its state arrives at OnContextState.
bool StreamConnection::StartContext() {
  pa_proplist* properties = pa_proplist_new();
  if (!Identity.ApplicationId.empty()) {
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, Identity.ApplicationId.c_str());
  }
  if (!Identity.IconName.empty()) {
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, Identity.IconName.c_str());
  }
  Context = pa_context_new_with_proplist(Loop.Api(), ClientName, properties);
  pa_proplist_free(properties);
  if (Context == nullptr) return false;
  pa_context_set_state_callback(Context, OnContextState, this);
  return pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

// A new record stream on the source (null: the server's default) in place of any old one,
// connecting; its state arrives at OnStreamState.
bool StreamConnection::StartRecordStream(const char* source, bool corked) {
  ReleaseStream();
  Tracker.NewStream(source);
  // The meter's one format, the only one Open accepts, in the server's terms: 16-bit
  // little-endian samples, interleaved.
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, MeterCaptureFormat.nSamplesPerSec,
                                    static_cast<std::uint8_t>(MeterCaptureFormat.nChannels)};
  Stream = pa_stream_new(Context, ClientName, &sampleFormat, nullptr);
  if (Stream == nullptr) return false;
  Others.StreamChanged(Stream);
  pa_stream_set_state_callback(Stream, OnStreamState, this);
  pa_stream_set_read_callback(Stream, OnReadable, this);
  pa_stream_set_moved_callback(Stream, OnMoved, this);
  pa_buffer_attr attributes;
  attributes.maxlength = BacklogBytes;
  attributes.tlength = static_cast<std::uint32_t>(-1);
  attributes.prebuf = static_cast<std::uint32_t>(-1);
  attributes.minreq = static_cast<std::uint32_t>(-1);
  attributes.fragsize = FragmentBytes;  // without latency adjustment the server sends ~2 s at once
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
  if (corked) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_START_CORKED);
  return pa_stream_connect_record(Stream, source, &attributes, flags) >= 0;
}

void StreamConnection::FreeStream() {
  if (Stream == nullptr) return;
  pa_stream_set_state_callback(Stream, nullptr, nullptr);
  pa_stream_set_read_callback(Stream, nullptr, nullptr);
  pa_stream_set_moved_callback(Stream, nullptr, nullptr);
  // The stream may already have failed; a failed disconnect leaves nothing to undo.
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(Stream))) pa_stream_disconnect(Stream);
  pa_stream_unref(Stream);
  Stream = nullptr;
}

void StreamConnection::ReleaseStream() {
  if (Stream == nullptr) return;
  FreeStream();
  Others.StreamChanged(nullptr);
}

void StreamConnection::FreeContext() {
  if (Context == nullptr) return;
  pa_context_set_state_callback(Context, nullptr, nullptr);
  pa_context_disconnect(Context);
  pa_context_unref(Context);
  Context = nullptr;
}

// Frees the stream and the context; the loop, the queue, the timers and the reconnection's
// schedule stay.
void StreamConnection::DropConnection() {
  Tracker.Detach();
  ReleaseStream();
  FreeContext();
}

bool StreamConnection::Ready() const {
  return Stream != nullptr && pa_stream_get_state(Stream) == PA_STREAM_READY;
}

bool StreamConnection::Uncork() {
  if (!Ready()) return false;
  pa_operation* uncork = pa_stream_cork(Stream, 0, OnUncorked, this);
  if (uncork == nullptr) return false;
  pa_operation_unref(uncork);
  return true;
}

bool StreamConnection::Cork() {
  pa_operation* cork = pa_stream_cork(Stream, 1, nullptr, nullptr);
  if (cork == nullptr) return false;
  pa_operation_unref(cork);
  return true;
}

bool StreamConnection::Flush() {
  pa_operation* flush = pa_stream_flush(Stream, nullptr, nullptr);
  if (flush == nullptr) return false;
  pa_operation_unref(flush);
  return true;
}

void StreamConnection::ReplaceStream(const std::string& source) {
  if (!StartRecordStream(source.c_str(), !Others.Recording())) {
    ReportLost("the recording could not be moved");
  }
}

// Runs in the loop, inside the failing object's callback, so the objects go later.
void StreamConnection::ReportLost(const char* what) {
  if (!Opened || LostReported) return;
  LostReported = true;
  Others.Lost(LostText(what, pa_context_errno(Context)));
  Reconnects.Restart();
  Reconnects.AtOnce();
}

// One attempt: a new context; once it is ready, a new stream on the choice (see OnContextState).
void StreamConnection::Reconnect() {
  DropConnection();
  if (!StartContext()) Reconnects.Later();
}

// The server answers again: the stream goes back on the choice, recording if it was.
void StreamConnection::ConnectRecoveredStream() {
  // A named source that is gone: the server's default stands in, as at the open.
  const char* source = Tracker.ConnectName();
  if (source != nullptr && std::string(source) != PlaybackChoice) source = nullptr;
  if (!StartRecordStream(source, !Others.Recording())) Reconnects.Later();
}

void StreamConnection::OnContextState(pa_context* context, void* self) {
  auto& c = *static_cast<StreamConnection*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (c.Opened && c.Others.ServerGone()) {
    // A reconnection under way: ready gets a stream, a failure the next try in a second.
    if (state == PA_CONTEXT_READY) {
      c.Tracker.Attach(context);
      c.ConnectRecoveredStream();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
      c.Reconnects.Later();
    }
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    c.ReportLost("the connection to the sound server was lost");
  }
  c.Loop.Signal();
}

void StreamConnection::OnStreamState(pa_stream* stream, void* self) {
  auto& c = *static_cast<StreamConnection*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (c.Opened && state == PA_STREAM_READY) {
    // A stream after a loss, or in place of one the server would have moved wrongly.
    c.LostReported = false;
    c.Tracker.SetStream(stream);
    c.Others.StreamReady();
  } else if (c.Opened && c.Others.ServerGone()) {
    if (!PA_STREAM_IS_GOOD(state)) c.Reconnects.Later();
  } else if (!PA_STREAM_IS_GOOD(state)) {
    c.ReportLost("the sound server ended the recording");
  }
  c.Loop.Signal();
}

void StreamConnection::OnReadable(pa_stream*, std::size_t, void* self) {
  static_cast<StreamConnection*>(self)->Others.SoundReadable();
}

void StreamConnection::OnMoved(pa_stream*, void* self) {
  static_cast<StreamConnection*>(self)->Tracker.StreamMoved();
}

void StreamConnection::OnUncorked(pa_stream*, int success, void* self) {
  auto& c = *static_cast<StreamConnection*>(self);
  if (!success) c.ReportLost("the sound server would not start the recording");
}

void StreamConnection::OnOpenTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto& c = *static_cast<StreamConnection*>(self);
  c.OpenTimedOut = true;
  c.Loop.Signal();
}

}  // namespace ppm
