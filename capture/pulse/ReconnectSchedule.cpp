#include "capture/pulse/ReconnectSchedule.h"

#include <pulse/timeval.h>

#include <utility>

namespace ppm {

namespace {

constexpr pa_usec_t QuickReconnectUsec = PA_USEC_PER_SEC / 4;
constexpr int QuickReconnects = 8;
constexpr pa_usec_t ReconnectUsec = PA_USEC_PER_SEC;

}  // namespace

ReconnectSchedule::ReconnectSchedule(pa_mainloop_api* api, std::function<void()> attempt)
    : Attempt(std::move(attempt)),
      Timer(api, [this] {
        Pending = false;
        Attempt();
      }) {}

void ReconnectSchedule::AtOnce() { Schedule(false); }

void ReconnectSchedule::Later() { Schedule(true); }

// One attempt at a time: the failures of the old objects that follow a loss do not put it off.
void ReconnectSchedule::Schedule(bool afterWait) {
  if (Pending) return;
  Pending = true;
  pa_usec_t delay = 0;
  if (afterWait) delay = FailedReconnects++ < QuickReconnects ? QuickReconnectUsec : ReconnectUsec;
  Timer.Set(delay);
}

}  // namespace ppm
