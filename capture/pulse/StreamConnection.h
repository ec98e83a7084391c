#pragma once
// The PulseAudio input's way to the sound server: the context and the record stream on the chosen
// source. It connects at the open (waiting at most about two seconds), replaces the stream where
// the source tracker asks, and after a loss, or when no server was there at the open, reconnects
// by itself until a server answers. Made at the open with the device's loop; touched under the
// loop's lock only.

#include <cstddef>
#include <functional>
#include <string>

#include "capture/pulse/PulseLoop.h"
#include "capture/pulse/ReconnectSchedule.h"
#include "capture/pulse/SourceTracker.h"
#include "capture/pulse/StreamIdentity.h"

struct pa_context;
struct pa_mainloop_api;
struct pa_stream;
struct pa_time_event;

namespace ppm {

class StreamConnection {
 public:
  // What the connection needs of the rest of the device, from within the loop.
  class Needs {
   public:
    // Between Start and Reset: a new stream records at once rather than waiting corked.
    virtual bool Recording() const = 0;
    // The server counts as gone (lost, or not there at the open): a reconnection is under way.
    virtual bool ServerGone() const = 0;
    // The record stream the recorded sound comes from now: a new one, or null when it is released.
    virtual void StreamChanged(pa_stream* stream) = 0;
    // The stream holds recorded sound to read.
    virtual void SoundReadable() = 0;
    // A stream after a loss, or in place of one the server would have moved wrongly, is ready.
    virtual void StreamReady() = 0;
    // Told once per loss, when the server or the stream failed after the open; the text says
    // what happened, ready to be shown. The connection reconnects by itself.
    virtual void Lost(const std::string& text) = 0;

   protected:
    ~Needs() = default;
  };

  enum class Opening {
    Connected,  // the record stream is ready, corked
    NoServer,   // nobody there, or nobody answering in time: waiting for a server
    Failed,     // a server answered and refused, no source is there, or libpulse failed
  };

  StreamConnection(PulseLoop& loop, const StreamIdentity& identity, SourceTracker& tracker, Needs& needs);
  // Frees the stream and the context without a word to the rest of the device.
  ~StreamConnection();
  StreamConnection(const StreamConnection&) = delete;
  StreamConnection& operator=(const StreamConnection&) = delete;

  // Connects and waits, on the loop's signal with the lock held, for a corked record stream on
  // the tracker's choice (the server's default where the chosen source is not there).
  Opening Open();

  // A record stream is there, connected or connecting.
  bool HasStream() const { return Stream != nullptr; }
  // The record stream is ready for recording.
  bool Ready() const;
  // Asks the ready stream to record; false when the request could not be made. A refusal that
  // comes later counts as a loss.
  bool Uncork();
  // On the ready stream: Cork asks it to stop recording, Flush asks the server to drop what it
  // recorded and has not sent. False when the request could not be made.
  bool Cork();
  bool Flush();

  // A new stream on the source in place of the one there is, recording if the old one was.
  void ReplaceStream(const std::string& source);
  // The server went away or ended the recording: the meter goes on in silence and reconnects.
  // what: what failed, in a person's words; the server's own reason is added.
  void ReportLost(const char* what);

 private:
  bool StartContext();
  bool StartRecordStream(const char* source, bool corked);
  bool ConnectStream(const char* source);
  void FreeStream();
  void ReleaseStream();
  void FreeContext();
  void DropConnection();
  bool WaitUntil(const std::function<bool()>& ready);
  Opening WaitForServer();
  void Reconnect();
  void ConnectRecoveredStream();

  static void OnContextState(pa_context* context, void* self);
  static void OnStreamState(pa_stream* stream, void* self);
  static void OnReadable(pa_stream* stream, std::size_t bytes, void* self);
  static void OnMoved(pa_stream* stream, void* self);
  static void OnUncorked(pa_stream* stream, int success, void* self);
  static void OnOpenTimeout(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv,
                            void* self);

  PulseLoop& Loop;
  const StreamIdentity& Identity;
  SourceTracker& Tracker;
  Needs& Others;
  ReconnectSchedule Reconnects;
  pa_context* Context = nullptr;
  pa_stream* Stream = nullptr;
  pa_time_event* OpenTimer = nullptr;  // the open's deadline for the connection and the stream
  bool OpenTimedOut = false;
  bool Opened = false;                 // the open is done: from now on a failure is a loss
  bool LostReported = false;           // told of this loss; cleared once a stream is ready again
};

}  // namespace ppm
