#include "capture/pulse/PulseWaveInput.h"

#include "capture/pulse/PulseLoop.h"
#include "capture/pulse/SourceTracker.h"
#include "core/Needles.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>
#include <string>
#include <utility>

namespace ppm {

namespace {

// Result codes in the manner of the platform's waveform-audio input.
constexpr WaveResult ErrorFailed = 1;          // the server refused or failed
constexpr WaveResult ErrorAlreadyOpen = 4;     // the device is in use: open twice
constexpr WaveResult ErrorNotOpen = 5;         // no open device to work on
constexpr WaveResult ErrorStillQueued = 33;    // unprepare of a buffer the device still holds
constexpr WaveResult ErrorUnprepared = 34;     // add of a buffer that was not prepared

// The device's own header flags.
constexpr std::uint32_t FlagDone = 0x01;
constexpr std::uint32_t FlagPrepared = 0x02;
constexpr std::uint32_t FlagQueued = 0x10;

constexpr pa_usec_t OpenTimeoutUsec = 2 * PA_USEC_PER_SEC;
// What the stream keeps while no buffer is queued (the GUI thread is late): 20 buffers, 250 ms.
// A longer stall loses the newest sound rather than showing ever older sound.
constexpr std::uint32_t BacklogBytes = 20 * BufferBytes;
constexpr char ClientName[] = "PPM";

bool IsMeterFormat(const CaptureFormat& format) { return format == MeterCaptureFormat; }

// A connection that failed so: no server listens there, or none answered in time. Anything else
// (refused access, a protocol error) comes from a server that is there.
bool NoServerAnswers(int error) {
  return error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_TIMEOUT;
}

constexpr char NoServerYetText[] = "No sound server yet: waiting for one";

std::string LostText(const char* what, int error) {
  return std::string("The sound input stopped: ") + what + " (" + pa_strerror(error) +
         "). Reconnecting.";
}

// While no sound can come (no server, a suspended source), a silent buffer goes back every
// buffer period, so that the needles fall as in silence and the capture's handshake goes on. Once
// a needle has had time to fall the whole scale (3.2 s), nothing on the screen changes any more,
// and a silent buffer every half second keeps the handshake at little cost.
constexpr int SilentBuffersToRest = BuffersToFallWholeScale;
constexpr pa_usec_t RestingPeriodUsec = 500000;
// The server sends the recorded sound in fragments of two buffers: each wake-up of the loop fills
// two buffers, and the GUI thread takes both in one wake-up. The needles are presented about
// 40 times a second anyway, so the picture moves as smoothly, a buffer later at most.
constexpr std::uint32_t FragmentBytes = 2 * BufferBytes;
// How long the recording may bring nothing before the meter says that no sound arrives: four
// fragments. Every arrival puts this deadline off, so while sound flows its timer never fires.
constexpr pa_usec_t StallUsec = 8 * BufferPeriodUsec;
// How often a lost server is asked for again: at once, four times a second for the first two
// seconds (a restart is quick), then once a second.
constexpr pa_usec_t QuickReconnectUsec = PA_USEC_PER_SEC / 4;
constexpr int QuickReconnects = 8;
constexpr pa_usec_t ReconnectUsec = PA_USEC_PER_SEC;

timeval In(pa_usec_t usec) {
  timeval tv;
  pa_gettimeofday(&tv);
  pa_timeval_add(&tv, usec);
  return tv;
}

}  // namespace

struct PulseWaveInput::Device {
  Device(SoundLostFunction soundLost, StreamIdentity identity, PulseLoopFactory newLoop)
      : SoundLost(std::move(soundLost)),
        Identity(std::move(identity)),
        NewLoop(newLoop ? std::move(newLoop) : PulseLoopFactory(NewThreadedPulseLoop)) {}

  SoundLostFunction SoundLost;
  StreamIdentity Identity;
  PulseLoopFactory NewLoop;
  std::function<void()> SourcesChanged;  // under the lock once open
  SourceTracker Tracker{[this] {
                          if (SourcesChanged) SourcesChanged();
                        },
                        [this](const std::string& source) { ReplaceStream(source); }};
  std::unique_ptr<PulseLoop> Loop;  // null while the device is closed
  pa_context* Context = nullptr;
  pa_stream* Stream = nullptr;
  pa_defer_event* FillEvent = nullptr;   // runs a fill in the loop after an add
  pa_time_event* OpenTimer = nullptr;
  pa_time_event* SilenceClock = nullptr;  // hands back silent buffers while no sound can come
  pa_time_event* Watchdog = nullptr;      // the deadline for the next sound; fires on a stall
  pa_time_event* ReconnectTimer = nullptr;

  // Everything below is touched under the loop's lock only.
  DeliveryFunction Deliver;
  std::deque<std::unique_ptr<CaptureBuffer>> Queue;  // oldest first; the front one is filling
  std::vector<std::unique_ptr<CaptureBuffer>> Filled;  // filled by the running fill, not yet handed on
  std::uint32_t FrontFilledBytes = 0;
  std::size_t PeekOffsetBytes = 0;  // bytes of the stream's current fragment already copied
  bool Recording = false;           // between Start and Reset: recorded bytes go into buffers
  bool SoundWaiting = false;        // a fill stopped for want of a queued buffer
  bool Opened = false;              // Open succeeded: from now on a failure is a loss
  bool LostReported = false;
  bool OpenTimedOut = false;
  bool StallSuspected = false;      // the stall deadline passed; one more pass decides
  InputCondition Condition = InputCondition::Sounding;
  std::string ConditionText;        // why no sound comes, for the tooltip
  bool ReconnectPending = false;    // an attempt is scheduled
  int SilentBuffers = 0;            // handed back since sound stopped coming
  int FailedReconnects = 0;         // since the server was lost

  pa_mainloop_api* Api() const { return Loop->Api(); }

  void Lock() const { Loop->Lock(); }
  void Unlock() const { Loop->Unlock(); }

  WaveResult OpenLocked(DeliveryFunction deliver);
  WaveResult BeginDelivering(DeliveryFunction deliver);
  WaveResult WaitForServer(DeliveryFunction deliver);
  bool ConnectStream(const char* source);
  bool StartContext();
  bool StartRecordStream(const char* source, bool corked);
  void ReleaseStream();
  bool WaitUntil(const std::function<bool()>& ready);
  void Fill();
  void Discard();
  void FillQueue();
  std::unique_ptr<CaptureBuffer> TakeFront();
  void DeliverFront();
  void ReportLost(std::string text);
  void Teardown();
  void DropConnection();
  void ScheduleReconnect(pa_usec_t delay);
  void Reconnect();
  void ConnectRecoveredStream();
  void ReplaceStream(const std::string& source);
  void SetCondition(InputCondition condition, std::string text);
  void DeliverSilence();
  void ArmTimer(pa_time_event*& event, pa_usec_t delay, pa_time_event_cb_t callback);
  void WatchForSound();

  static void OnSilenceTick(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                            void* self);
  static void OnWatchdog(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                         void* self);
  static void OnReconnect(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                          void* self);

  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnReadable(pa_stream* stream, std::size_t bytes, void* self);
  static void OnOpenTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                            void* self);
  static void OnFill(pa_mainloop_api* api, pa_defer_event* event, void* self);
  static void OnUncorked(pa_stream* stream, int success, void* self);
  static void OnMoved(pa_stream* stream, void* self);
};

PulseWaveInput::PulseWaveInput(SoundLostFunction soundLost, StreamIdentity identity,
                               PulseLoopFactory newLoop)
    : State(std::make_unique<Device>(std::move(soundLost), std::move(identity), std::move(newLoop))) {}

PulseWaveInput::~PulseWaveInput() {
  if (State->Loop != nullptr) State->Teardown();
}

WaveResult PulseWaveInput::QueryFormat(const CaptureFormat& format) {
  return IsMeterFormat(format) ? WaveOk : WaveErrBadFormat;
}

WaveResult PulseWaveInput::Open(const CaptureFormat& format, DeliveryFunction deliver) {
  Device& d = *State;
  if (d.Loop != nullptr) return ErrorAlreadyOpen;
  if (!IsMeterFormat(format)) return WaveErrBadFormat;
  d.Loop = d.NewLoop();
  if (d.Loop == nullptr) return ErrorFailed;
  if (!d.Loop->Start()) {
    d.Teardown();
    return ErrorFailed;
  }
  d.Lock();
  const WaveResult result = d.OpenLocked(std::move(deliver));
  d.Unlock();
  if (result != WaveOk) d.Teardown();
  return result;
}

WaveResult PulseWaveInput::Device::OpenLocked(DeliveryFunction deliver) {
  const bool connecting = StartContext();
  if (Context == nullptr) return ErrorFailed;
  if (!connecting || !PA_CONTEXT_IS_GOOD(pa_context_get_state(Context))) {
    // Refused before any wait: no server listens where the meter looks for one.
    return NoServerAnswers(pa_context_errno(Context)) ? WaitForServer(std::move(deliver)) : ErrorFailed;
  }
  // One deadline for the connection and the stream together.
  OpenTimer = pa_context_rttime_new(Context, pa_rtclock_now() + OpenTimeoutUsec, OnOpenTimeout, this);
  if (OpenTimer == nullptr) return ErrorFailed;
  const bool connected = WaitUntil([this] {
    const pa_context_state_t state = pa_context_get_state(Context);
    return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
  });
  if (!connected || pa_context_get_state(Context) != PA_CONTEXT_READY) {
    // Nobody there, or nobody answering in time, is a server yet to come (a meter started at
    // login may start before the user's sound server); a server that answers and refuses is not.
    if (!connected || NoServerAnswers(pa_context_errno(Context))) return WaitForServer(std::move(deliver));
    return ErrorFailed;
  }

  Tracker.Attach(Context);
  // A chosen source that is not there: the server's default stands in, and the tracker tells.
  if (!ConnectStream(Tracker.ConnectName()) &&
      (Tracker.ConnectName() == nullptr || !ConnectStream(nullptr))) {
    return ErrorFailed;
  }
  Tracker.SetStream(Stream);
  Api()->time_free(OpenTimer);
  OpenTimer = nullptr;

  return BeginDelivering(std::move(deliver));
}

// The device is open from here on: it fills and hands back the buffers queued with it.
WaveResult PulseWaveInput::Device::BeginDelivering(DeliveryFunction deliver) {
  FillEvent = Api()->defer_new(Api(), OnFill, this);
  if (FillEvent == nullptr) return ErrorFailed;
  Api()->defer_enable(FillEvent, 0);
  Deliver = std::move(deliver);
  // The engine keeps three buffers queued: a fill hands on at most that many, without allocating.
  Filled.reserve(4);
  Opened = true;
  return WaveOk;
}

// No server at the open: the device opens as after a loss, handing back silence and asking for a
// server (at once, then every second) until one answers; then it records the choice.
WaveResult PulseWaveInput::Device::WaitForServer(DeliveryFunction deliver) {
  if (OpenTimer != nullptr) Api()->time_free(OpenTimer);
  OpenTimer = nullptr;
  OpenTimedOut = false;
  DropConnection();
  const WaveResult result = BeginDelivering(std::move(deliver));
  if (result != WaveOk) return result;
  FailedReconnects = 0;
  SetCondition(InputCondition::NoServer, NoServerYetText);
  ScheduleReconnect(ReconnectUsec);
  return WaveOk;
}

// Connects a corked record stream to the source (null: the server's default) and waits for it.
bool PulseWaveInput::Device::ConnectStream(const char* source) {
  if (!StartRecordStream(source, true)) return false;
  const bool ready = WaitUntil([this] {
    const pa_stream_state_t state = pa_stream_get_state(Stream);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
  });
  return ready && pa_stream_get_state(Stream) == PA_STREAM_READY;
}

// A new context for the meter, connecting; its state arrives at OnContextState.
bool PulseWaveInput::Device::StartContext() {
  pa_proplist* properties = pa_proplist_new();
  if (!Identity.ApplicationId.empty()) {
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, Identity.ApplicationId.c_str());
  }
  if (!Identity.IconName.empty()) {
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, Identity.IconName.c_str());
  }
  Context = pa_context_new_with_proplist(Api(), ClientName, properties);
  pa_proplist_free(properties);
  if (Context == nullptr) return false;
  pa_context_set_state_callback(Context, OnContextState, this);
  return pa_context_connect(Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

// A new record stream on the source (null: the server's default) in place of any old one,
// connecting; its state arrives at OnStreamState.
bool PulseWaveInput::Device::StartRecordStream(const char* source, bool corked) {
  ReleaseStream();
  Tracker.NewStream(source);
  // The meter's one format, the only one Open accepts, in the server's terms: 16-bit
  // little-endian samples, interleaved.
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, MeterCaptureFormat.nSamplesPerSec,
                                    static_cast<std::uint8_t>(MeterCaptureFormat.nChannels)};
  Stream = pa_stream_new(Context, ClientName, &sampleFormat, nullptr);
  if (Stream == nullptr) return false;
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

void PulseWaveInput::Device::ReleaseStream() {
  if (Stream == nullptr) return;
  pa_stream_set_state_callback(Stream, nullptr, nullptr);
  pa_stream_set_read_callback(Stream, nullptr, nullptr);
  pa_stream_set_moved_callback(Stream, nullptr, nullptr);
  // The stream may already have failed; a failed disconnect leaves nothing to undo.
  if (PA_STREAM_IS_GOOD(pa_stream_get_state(Stream))) pa_stream_disconnect(Stream);
  pa_stream_unref(Stream);
  Stream = nullptr;
  PeekOffsetBytes = 0;
}

// Waits on the loop's signal, lock held, until ready() or the open's deadline.
bool PulseWaveInput::Device::WaitUntil(const std::function<bool()>& ready) {
  while (!ready()) {
    if (OpenTimedOut) return false;
    Loop->Wait();
  }
  return true;
}

WaveResult PulseWaveInput::PrepareHeader(CaptureBuffer& buffer) {
  if (State->Loop == nullptr) return ErrorNotOpen;
  buffer.Header.dwFlags |= FlagPrepared;
  return WaveOk;
}

WaveResult PulseWaveInput::AddBuffer(std::unique_ptr<CaptureBuffer> buffer) {
  Device& d = *State;
  if (d.Loop == nullptr) return ErrorNotOpen;
  if ((buffer->Header.dwFlags & FlagPrepared) == 0) return ErrorUnprepared;
  buffer->Header.dwFlags = (buffer->Header.dwFlags & ~FlagDone) | FlagQueued;
  buffer->Header.dwBytesRecorded = 0;
  d.Lock();
  d.Queue.push_back(std::move(buffer));
  // Sound that waited for a buffer is copied in the loop, not here. Only then is the loop
  // woken: in the steady state every fill has consumed all there was, and a wake-up per
  // buffer would cost the thread a second round trip through the kernel. (The device's own flag,
  // not the stream's readable size: every call into libpulse asks the kernel for the process id.)
  if (d.Recording && d.Stream != nullptr && d.SoundWaiting) d.Api()->defer_enable(d.FillEvent, 1);
  d.Unlock();
  return WaveOk;
}

WaveResult PulseWaveInput::Start() {
  Device& d = *State;
  if (d.Loop == nullptr) return ErrorNotOpen;
  d.Lock();
  WaveResult result = ErrorFailed;
  if (d.Stream == nullptr && d.Condition == InputCondition::NoServer) {
    // Waiting for a server: silence goes back meanwhile, and the stream that comes records at once.
    d.Recording = true;
    result = WaveOk;
  } else if (d.Stream != nullptr && pa_stream_get_state(d.Stream) == PA_STREAM_READY) {
    pa_operation* uncork = pa_stream_cork(d.Stream, 0, Device::OnUncorked, &d);
    if (uncork != nullptr) {
      pa_operation_unref(uncork);
      d.Recording = true;
      d.WatchForSound();
      result = WaveOk;
    }
  }
  d.Unlock();
  return result;
}

WaveResult PulseWaveInput::UnprepareHeader(CaptureBuffer& buffer) {
  if (State->Loop == nullptr) return ErrorNotOpen;
  if ((buffer.Header.dwFlags & FlagQueued) != 0) return ErrorStillQueued;
  buffer.Header.dwFlags &= ~FlagPrepared;
  return WaveOk;
}

WaveResult PulseWaveInput::Reset() {
  Device& d = *State;
  if (d.Loop == nullptr) return ErrorNotOpen;
  d.Lock();
  d.Recording = false;
  WaveResult result = WaveOk;
  if (d.Stream != nullptr && pa_stream_get_state(d.Stream) == PA_STREAM_READY) {
    pa_operation* cork = pa_stream_cork(d.Stream, 1, nullptr, nullptr);
    if (cork != nullptr) pa_operation_unref(cork); else result = ErrorFailed;
    d.Discard();
    pa_operation* flush = pa_stream_flush(d.Stream, nullptr, nullptr);
    if (flush != nullptr) pa_operation_unref(flush); else result = ErrorFailed;
  }
  // Delivered under the lock, so that nothing the loop delivered earlier can be posted
  // after these.
  while (!d.Queue.empty()) d.DeliverFront();
  d.Unlock();
  return result;
}

std::vector<SoundSource> PulseWaveInput::Sources() const {
  const Device& d = *State;
  if (d.Loop == nullptr) return {};
  d.Lock();
  std::vector<SoundSource> sources = d.Tracker.Sources();
  d.Unlock();
  return sources;
}

MeteredSource PulseWaveInput::Metered() const {
  const Device& d = *State;
  if (d.Loop == nullptr) return {};
  d.Lock();
  MeteredSource metered = d.Tracker.Metered();
  metered.Condition = d.Condition;
  metered.ConditionText = d.ConditionText;
  d.Unlock();
  return metered;
}

void PulseWaveInput::Choose(const std::string& choice) {
  Device& d = *State;
  if (d.Loop == nullptr) {
    d.Tracker.SetChoice(choice);
    return;
  }
  d.Lock();
  d.Tracker.SetChoice(choice);
  d.Unlock();
}

void PulseWaveInput::SetFullVolume() {
  Device& d = *State;
  if (d.Loop == nullptr) return;
  d.Lock();
  d.Tracker.SetFullVolume();
  d.Unlock();
}

void PulseWaveInput::SetChangeCallback(std::function<void()> changed) {
  Device& d = *State;
  if (d.Loop == nullptr) {
    d.SourcesChanged = std::move(changed);
    return;
  }
  d.Lock();
  d.SourcesChanged = std::move(changed);
  d.Unlock();
}

WaveResult PulseWaveInput::Close() {
  if (State->Loop == nullptr) return ErrorNotOpen;
  State->Teardown();
  return WaveOk;
}

// Copies recorded bytes into the queued buffers, oldest first, and delivers the full ones, all
// together at the end: the GUI thread then takes them in one go (and, with the loop on a thread of
// its own, wakes once for them and finds the loop's lock free when it queues the next buffer
// rather than waiting for the rest of the fill). Bytes for which no
// buffer is queued stay with the stream until the next add.
void PulseWaveInput::Device::Fill() {
  FillQueue();
  for (std::unique_ptr<CaptureBuffer>& buffer : Filled) {
    if (Deliver) Deliver(std::move(buffer));
  }
  Filled.clear();
}

void PulseWaveInput::Device::FillQueue() {
  if (!Recording || Stream == nullptr) return;
  SoundWaiting = false;
  while (!Queue.empty()) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(Stream, &data, &bytes) < 0) {
      ReportLost(LostText("the recorded sound could not be read", pa_context_errno(Context)));
      return;
    }
    if (bytes == 0) return;
    if (Condition == InputCondition::NoSound) SetCondition(InputCondition::Sounding, {});
    if (data != nullptr) {
      CaptureBuffer& front = *Queue.front();
      const std::size_t count = std::min<std::size_t>(
          bytes - PeekOffsetBytes, front.Header.dwBufferLength - FrontFilledBytes);
      std::memcpy(front.Header.lpData + FrontFilledBytes,
                  static_cast<const std::byte*>(data) + PeekOffsetBytes, count);
      FrontFilledBytes += static_cast<std::uint32_t>(count);
      PeekOffsetBytes += count;
      if (FrontFilledBytes == front.Header.dwBufferLength) Filled.push_back(TakeFront());
      if (PeekOffsetBytes < bytes) continue;
    }
    // A hole (no data for a stretch) is skipped: a meter has nothing to show for it.
    PeekOffsetBytes = 0;
    if (pa_stream_drop(Stream) < 0) {
      ReportLost(LostText("the recorded sound could not be read", pa_context_errno(Context)));
      return;
    }
  }
  // Every queued buffer is full: what the stream holds now waits for the next add.
  SoundWaiting = true;
}

// Drops everything recorded and not yet copied.
void PulseWaveInput::Device::Discard() {
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_peek(Stream, &data, &bytes) == 0 && bytes > 0) {
    if (pa_stream_drop(Stream) < 0) break;
  }
  PeekOffsetBytes = 0;
}

// The front buffer, done with what it holds.
std::unique_ptr<CaptureBuffer> PulseWaveInput::Device::TakeFront() {
  std::unique_ptr<CaptureBuffer> buffer = std::move(Queue.front());
  Queue.pop_front();
  buffer->Header.dwBytesRecorded = FrontFilledBytes;
  buffer->Header.dwFlags = (buffer->Header.dwFlags & ~FlagQueued) | FlagDone;
  FrontFilledBytes = 0;
  return buffer;
}

void PulseWaveInput::Device::DeliverFront() {
  std::unique_ptr<CaptureBuffer> buffer = TakeFront();
  if (Deliver) Deliver(std::move(buffer));
}

// The server went away or ended the recording: the meter goes on in silence and reconnects.
// Runs in the loop, inside the failing object's callback, so the objects go later.
void PulseWaveInput::Device::ReportLost(std::string text) {
  if (!Opened || LostReported) return;
  LostReported = true;
  if (SoundLost) SoundLost(text);
  FailedReconnects = 0;
  SetCondition(InputCondition::NoServer, "No sound server: reconnecting");
  ScheduleReconnect(0);
}

void PulseWaveInput::Device::SetCondition(InputCondition condition, std::string text) {
  if (condition == Condition && text == ConditionText) return;
  Condition = condition;
  ConditionText = std::move(text);
  if (Condition == InputCondition::Sounding) {
    if (SilenceClock != nullptr) Api()->time_free(SilenceClock);
    SilenceClock = nullptr;
    if (Recording) WatchForSound();
  } else if (SilenceClock == nullptr) {
    SilentBuffers = 0;
    ArmTimer(SilenceClock, BufferPeriodUsec, OnSilenceTick);
  }
  if (SourcesChanged) SourcesChanged();
}

void PulseWaveInput::Device::ArmTimer(pa_time_event*& event, pa_usec_t delay,
                                      pa_time_event_cb_t callback) {
  const timeval when = In(delay);
  if (event != nullptr) {
    Api()->time_restart(event, &when);
  } else {
    event = Api()->time_new(Api(), &when, callback, this);
  }
}

// The deadline for the next sound, from now.
void PulseWaveInput::Device::WatchForSound() {
  StallSuspected = false;
  ArmTimer(Watchdog, StallUsec, OnWatchdog);
}

// The front buffer, with what it holds, made up with silence and handed back.
void PulseWaveInput::Device::DeliverSilence() {
  if (!Recording || Queue.empty()) return;
  CaptureBuffer& front = *Queue.front();
  std::memset(front.Header.lpData + FrontFilledBytes, 0, front.Header.dwBufferLength - FrontFilledBytes);
  FrontFilledBytes = front.Header.dwBufferLength;
  DeliverFront();
}

// Frees the stream and the context; the loop, the queue and the timers stay.
void PulseWaveInput::Device::DropConnection() {
  Tracker.Detach();
  ReleaseStream();
  if (Context != nullptr) {
    pa_context_set_state_callback(Context, nullptr, nullptr);
    pa_context_disconnect(Context);
    pa_context_unref(Context);
    Context = nullptr;
  }
}

// One attempt at a time: the failures of the old objects that follow a loss do not put it off.
void PulseWaveInput::Device::ScheduleReconnect(pa_usec_t delay) {
  if (ReconnectPending) return;
  ReconnectPending = true;
  if (delay == ReconnectUsec && FailedReconnects++ < QuickReconnects) delay = QuickReconnectUsec;
  ArmTimer(ReconnectTimer, delay, OnReconnect);
}

// One attempt: a new context; once it is ready, a new stream on the choice (see OnContextState).
void PulseWaveInput::Device::Reconnect() {
  ReconnectPending = false;
  DropConnection();
  if (!StartContext()) ScheduleReconnect(ReconnectUsec);
}

// The server answers again: the stream goes back on the choice, recording if it was.
void PulseWaveInput::Device::ConnectRecoveredStream() {
  // A named source that is gone: the server's default stands in, as at the open.
  const char* source = Tracker.ConnectName();
  if (source != nullptr && std::string(source) != PlaybackChoice) source = nullptr;
  if (!StartRecordStream(source, !Recording)) ScheduleReconnect(ReconnectUsec);
}

// The tracker's answer to a move the server would get wrong: a new stream on the source, recording
// if the old one was. The queued buffers wait for it; the watch for silence starts again with it.
void PulseWaveInput::Device::ReplaceStream(const std::string& source) {
  if (Recording) WatchForSound();
  if (!StartRecordStream(source.c_str(), !Recording)) {
    ReportLost(LostText("the recording could not be moved", pa_context_errno(Context)));
  }
}

// Stops the thread and frees everything; the queued buffers go with the device.
void PulseWaveInput::Device::Teardown() {
  Lock();
  Opened = false;
  Recording = false;
  Deliver = nullptr;
  if (FillEvent != nullptr) Api()->defer_free(FillEvent);
  FillEvent = nullptr;
  if (OpenTimer != nullptr) Api()->time_free(OpenTimer);
  OpenTimer = nullptr;
  for (pa_time_event** event : {&SilenceClock, &Watchdog, &ReconnectTimer}) {
    if (*event != nullptr) Api()->time_free(*event);
    *event = nullptr;
  }
  DropConnection();
  Unlock();
  Loop->Stop();
  Loop.reset();
  Queue.clear();
  FrontFilledBytes = 0;
  PeekOffsetBytes = 0;
  LostReported = false;
  OpenTimedOut = false;
  Condition = InputCondition::Sounding;
  ConditionText.clear();
  ReconnectPending = false;
}

void PulseWaveInput::Device::OnContextState(pa_context* context, void* self) {
  auto& d = *static_cast<Device*>(self);
  const pa_context_state_t state = pa_context_get_state(context);
  if (d.Opened && d.Condition == InputCondition::NoServer) {
    // A reconnection under way: ready gets a stream, a failure the next try in a second.
    if (state == PA_CONTEXT_READY) {
      d.Tracker.Attach(context);
      d.ConnectRecoveredStream();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
      d.ScheduleReconnect(ReconnectUsec);
    }
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    d.ReportLost(LostText("the connection to the sound server was lost", pa_context_errno(context)));
  }
  d.Loop->Signal();
}

void PulseWaveInput::Device::OnStreamState(pa_stream* stream, void* self) {
  auto& d = *static_cast<Device*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (d.Opened && state == PA_STREAM_READY) {
    // A stream after a loss, or in place of one the server would have moved wrongly.
    d.LostReported = false;
    if (d.Recording) d.WatchForSound();
    d.Tracker.SetStream(stream);
    if (d.Condition == InputCondition::NoServer) d.SetCondition(InputCondition::Sounding, {});
  } else if (d.Opened && d.Condition == InputCondition::NoServer) {
    if (!PA_STREAM_IS_GOOD(state)) d.ScheduleReconnect(ReconnectUsec);
  } else if (!PA_STREAM_IS_GOOD(state)) {
    d.ReportLost(LostText("the sound server ended the recording", pa_context_errno(d.Context)));
  }
  d.Loop->Signal();
}

void PulseWaveInput::Device::OnSilenceTick(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                           void* self) {
  auto& d = *static_cast<Device*>(self);
  d.DeliverSilence();
  if (d.SilentBuffers < SilentBuffersToRest) ++d.SilentBuffers;
  d.ArmTimer(d.SilenceClock, d.SilentBuffers < SilentBuffersToRest ? BufferPeriodUsec : RestingPeriodUsec,
             OnSilenceTick);
}

void PulseWaveInput::Device::OnWatchdog(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                        void* self) {
  auto& d = *static_cast<Device*>(self);
  // Sound that came while the loop was held up (on the GUI thread, by a busy window) waits in
  // the stream, and the loop runs the timers that are due before it reads: the stall stands only
  // if the next pass, after that reading, still brought nothing.
  if (!d.StallSuspected) {
    d.StallSuspected = true;
    d.ArmTimer(d.Watchdog, 0, OnWatchdog);
    return;
  }
  // The deadline passed with nothing recorded; the watch begins again when sound does.
  d.Api()->time_free(d.Watchdog);
  d.Watchdog = nullptr;
  if (d.Recording && d.Condition == InputCondition::Sounding && d.Stream != nullptr) {
    d.SetCondition(InputCondition::NoSound, "No sound arrives from the input");
  }
}

void PulseWaveInput::Device::OnReconnect(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                         void* self) {
  static_cast<Device*>(self)->Reconnect();
}

void PulseWaveInput::Device::OnReadable(pa_stream*, std::size_t, void* self) {
  auto& d = *static_cast<Device*>(self);
  if (!d.Recording) {
    d.Discard();
    return;
  }
  // Sound came, also when no buffer is queued for it yet: the stall deadline moves on.
  d.WatchForSound();
  d.Fill();
}

void PulseWaveInput::Device::OnOpenTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                                           void* self) {
  auto& d = *static_cast<Device*>(self);
  d.OpenTimedOut = true;
  d.Loop->Signal();
}

void PulseWaveInput::Device::OnFill(pa_mainloop_api* api, pa_defer_event* event, void* self) {
  api->defer_enable(event, 0);
  static_cast<Device*>(self)->Fill();
}

void PulseWaveInput::Device::OnMoved(pa_stream*, void* self) {
  static_cast<Device*>(self)->Tracker.StreamMoved();
}

void PulseWaveInput::Device::OnUncorked(pa_stream*, int success, void* self) {
  auto& d = *static_cast<Device*>(self);
  if (!success)
    d.ReportLost(LostText("the sound server would not start the recording", pa_context_errno(d.Context)));
}

}  // namespace ppm
