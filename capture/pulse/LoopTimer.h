#pragma once
// A timer of the PulseAudio loop that can be set again and again: fires once per setting, in the
// loop, and runs the function it was made with. Made, set and stopped under the loop's lock.

#include <cstdint>
#include <functional>
#include <utility>

struct pa_mainloop_api;
struct pa_time_event;

namespace ppm {

class LoopTimer {
 public:
  LoopTimer(pa_mainloop_api* api, std::function<void()> fired) : Api(api), Fired(std::move(fired)) {}
  ~LoopTimer() { Stop(); }
  LoopTimer(const LoopTimer&) = delete;
  LoopTimer& operator=(const LoopTimer&) = delete;

  // Fires delayUsec from now; a setting not yet fired is replaced. Also from within its own firing.
  void Set(std::uint64_t delayUsec);
  // Frees the timer: it does not fire until it is set again. Also from within its own firing.
  void Stop();
  // Set and not stopped since (a fired timer stays set until stopped).
  bool Running() const { return Event != nullptr; }

 private:
  static void OnTime(pa_mainloop_api* api, pa_time_event* event, const struct timeval* tv, void* self);

  pa_mainloop_api* Api;
  std::function<void()> Fired;
  pa_time_event* Event = nullptr;
};

}  // namespace ppm
