#pragma once
// Where the sound input's PulseAudio objects live and where their callbacks run: a loop of
// PulseAudio events. The device calls into libpulse between Lock and Unlock; the loop runs the
// callbacks at other times (on its own thread, or on the thread that made the loop).

#include <functional>
#include <memory>

struct pa_mainloop_api;

namespace ppm {

class PulseLoop {
 public:
  virtual ~PulseLoop() = default;

  // The table libpulse's objects are made with.
  virtual pa_mainloop_api* Api() = 0;
  // From now on the loop runs the callbacks. False when it cannot.
  virtual bool Start() = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Within Lock: lets the callbacks run until one of them calls Signal (or, now and then, for
  // no reason: the caller checks what it waits for again).
  virtual void Wait() = 0;
  virtual void Signal() = 0;
  // No callback runs after this. The objects made with Api() are freed before.
  virtual void Stop() = 0;
};

using PulseLoopFactory = std::function<std::unique_ptr<PulseLoop>()>;

// A loop on a thread of its own (named "ppm-capture"), PulseAudio's threaded main loop.
std::unique_ptr<PulseLoop> NewThreadedPulseLoop();

}  // namespace ppm
