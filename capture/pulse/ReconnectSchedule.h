#pragma once
// When a lost sound server is asked for again: one attempt at a time, at once after a loss, then
// four times a second for the first two seconds (a restart is quick), then once a second. Made at
// the open, touched under the loop's lock only.

#include <functional>

#include "capture/pulse/LoopTimer.h"

struct pa_mainloop_api;

namespace ppm {

class ReconnectSchedule {
 public:
  // attempt: runs in the loop when an attempt is due.
  ReconnectSchedule(pa_mainloop_api* api, std::function<void()> attempt);

  // The server is newly gone: the attempts that follow are the quick ones again.
  void Restart() { FailedReconnects = 0; }
  // The next attempt at once: right after a loss.
  void AtOnce();
  // The next attempt after a wait: after a failed attempt, or while waiting for a first server.
  void Later();

 private:
  void Schedule(bool afterWait);

  std::function<void()> Attempt;
  LoopTimer Timer;
  bool Pending = false;      // an attempt is scheduled
  int FailedReconnects = 0;  // since the server was lost
};

}  // namespace ppm
