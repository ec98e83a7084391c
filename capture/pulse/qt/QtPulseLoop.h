#pragma once
// The sound input's PulseAudio events run on the thread of Qt's event loop that makes the loop
// (the GUI thread): the recording wakes that one thread, which takes the buffers, draws and
// presents, instead of waking a thread of its own that then wakes the GUI thread for every pair of
// buffers. Between the events Qt watches what PulseAudio's own loop would wait for.

#include <poll.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/pulse/PulseLoop.h"

struct pa_mainloop;

namespace ppm {

class QtPulseLoop final : public PulseLoop {
 public:
  QtPulseLoop();
  ~QtPulseLoop() override;
  QtPulseLoop(const QtPulseLoop&) = delete;
  QtPulseLoop& operator=(const QtPulseLoop&) = delete;

  pa_mainloop_api* Api() override;
  bool Start() override;
  // Nothing to lock: the callbacks run on this thread, between the calls.
  void Lock() override {}
  void Unlock() override {}
  // Runs PulseAudio's events alone, blocking, until a callback signals: no Qt event runs meanwhile.
  void Wait() override;
  void Signal() override { Signalled = true; }
  void Stop() override;

 private:
  static int Poll(pollfd* fds, unsigned long count, int timeoutMs, void* self);
  // Runs every event that is due, then watches what the loop waits for next.
  void Run();
  void Watch(int timeoutMs);

  pa_mainloop* Loop;
  bool Running = false;
  bool InRun = false;
  bool Blocking = false;   // Wait: the poll blocks as in PulseAudio's own loop
  bool Polled = false;     // the last pass reached the poll (no deferred event pending)
  int Ready = 0;           // descriptors the last poll found ready
  int SeenTimeoutMs = -1;  // the last poll's timeout
  bool Signalled = false;
  std::vector<pollfd> Seen;     // the last poll's descriptors
  std::vector<pollfd> Watched;  // what the notifiers watch
  std::vector<std::unique_ptr<QSocketNotifier>> Notifiers;
  QTimer Deadline;
  std::int64_t DueMs = 0;  // when Deadline fires, on the steady clock in milliseconds
};

// A loop on the calling thread, which must run Qt's event loop; null when none can be made.
std::unique_ptr<PulseLoop> NewQtPulseLoop();

}  // namespace ppm
