#include "capture/pulse/LoopTimer.h"

#include <pulse/mainloop-api.h>
#include <pulse/timeval.h>

namespace ppm {

void LoopTimer::Set(std::uint64_t delayUsec) {
  timeval when;
  pa_gettimeofday(&when);
  pa_timeval_add(&when, delayUsec);
  if (Event != nullptr) {
    Api->time_restart(Event, &when);
  } else {
    Event = Api->time_new(Api, &when, OnTime, this);
  }
}

void LoopTimer::Stop() {
  if (Event != nullptr) Api->time_free(Event);
  Event = nullptr;
}

void LoopTimer::OnTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  static_cast<LoopTimer*>(self)->Fired();
}

}  // namespace ppm
