#include "capture/pulse/PulseLoop.h"

#include <pulse/thread-mainloop.h>

namespace ppm {

namespace {

class ThreadedPulseLoop final : public PulseLoop {
 public:
  ThreadedPulseLoop() : Loop(pa_threaded_mainloop_new()) {
    if (Loop != nullptr) pa_threaded_mainloop_set_name(Loop, "ppm-capture");
  }
  ~ThreadedPulseLoop() override {
    if (Loop == nullptr) return;
    pa_threaded_mainloop_stop(Loop);
    pa_threaded_mainloop_free(Loop);
  }
  ThreadedPulseLoop(const ThreadedPulseLoop&) = delete;
  ThreadedPulseLoop& operator=(const ThreadedPulseLoop&) = delete;

  bool Made() const { return Loop != nullptr; }
  pa_mainloop_api* Api() override { return pa_threaded_mainloop_get_api(Loop); }
  bool Start() override { return pa_threaded_mainloop_start(Loop) >= 0; }
  void Lock() override { pa_threaded_mainloop_lock(Loop); }
  void Unlock() override { pa_threaded_mainloop_unlock(Loop); }
  void Wait() override { pa_threaded_mainloop_wait(Loop); }
  void Signal() override { pa_threaded_mainloop_signal(Loop, 0); }
  void Stop() override { pa_threaded_mainloop_stop(Loop); }

 private:
  pa_threaded_mainloop* Loop;
};

}  // namespace

std::unique_ptr<PulseLoop> NewThreadedPulseLoop() {
  auto loop = std::make_unique<ThreadedPulseLoop>();
  if (!loop->Made()) return nullptr;
  return loop;
}

}  // namespace ppm
