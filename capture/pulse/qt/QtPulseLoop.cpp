#include "capture/pulse/qt/QtPulseLoop.h"

#include <pulse/mainloop.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace ppm {

namespace {

// Passes over PulseAudio's loop in one go before Qt's events get their turn again: a callback that
// keeps finding more to do is taken up again at once, after them.
constexpr int MaxPasses = 16;

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SameWatch(const std::vector<pollfd>& a, const std::vector<pollfd>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const pollfd& x, const pollfd& y) {
    return x.fd == y.fd && x.events == y.events;
  });
}

}  // namespace

QtPulseLoop::QtPulseLoop() : Loop(pa_mainloop_new()) {
  if (Loop != nullptr) pa_mainloop_set_poll_func(Loop, Poll, this);
  Deadline.setSingleShot(true);
  Deadline.setTimerType(Qt::PreciseTimer);
  QObject::connect(&Deadline, &QTimer::timeout, &Deadline, [this] { Run(); });
}

QtPulseLoop::~QtPulseLoop() {
  Stop();
  if (Loop != nullptr) pa_mainloop_free(Loop);
}

pa_mainloop_api* QtPulseLoop::Api() { return Loop != nullptr ? pa_mainloop_get_api(Loop) : nullptr; }

bool QtPulseLoop::Start() {
  if (Loop == nullptr) return false;
  Running = true;
  Run();
  return true;
}

void QtPulseLoop::Stop() {
  Running = false;
  Deadline.stop();
  Notifiers.clear();
  Watched.clear();
}

void QtPulseLoop::Wait() {
  Signalled = false;
  Blocking = true;
  while (!Signalled) {
    if (pa_mainloop_iterate(Loop, 1, nullptr) < 0) break;
  }
  Blocking = false;
  // What the loop waits for has changed meanwhile.
  Run();
}

// PulseAudio's loop asks here to wait for its descriptors. Outside Wait it must not block: the
// descriptors and the timeout are kept for Qt to watch, and only what is ready now is dispatched.
int QtPulseLoop::Poll(pollfd* fds, unsigned long count, int timeoutMs, void* self) {
  auto& loop = *static_cast<QtPulseLoop*>(self);
  if (loop.Blocking) return ::poll(fds, count, timeoutMs);
  loop.Seen.assign(fds, fds + count);
  loop.SeenTimeoutMs = timeoutMs;
  loop.Polled = true;
  const int ready = ::poll(fds, count, 0);
  loop.Ready = std::max(ready, 0);
  return ready;
}

void QtPulseLoop::Run() {
  if (!Running || InRun || Blocking) return;
  InRun = true;
  bool settled = false;
  for (int pass = 0; pass < MaxPasses && Running; ++pass) {
    Polled = false;
    Ready = 0;
    if (pa_mainloop_prepare(Loop, -1) < 0 || pa_mainloop_poll(Loop) < 0) break;
    const int dispatched = pa_mainloop_dispatch(Loop);
    if (dispatched < 0) break;
    // Nothing was ready and nothing ran: what the poll was given is what to wait for.
    if (Polled && Ready == 0 && dispatched == 0) {
      settled = true;
      break;
    }
  }
  InRun = false;
  if (Running) Watch(settled ? SeenTimeoutMs : 0);
}

void QtPulseLoop::Watch(int timeoutMs) {
  if (!SameWatch(Seen, Watched)) {
    Notifiers.clear();
    for (const pollfd& fd : Seen) {
      for (const auto& [flag, type] : {std::pair{POLLIN, QSocketNotifier::Read},
                                      std::pair{POLLOUT, QSocketNotifier::Write}}) {
        if ((fd.events & flag) == 0) continue;
        auto notifier = std::make_unique<QSocketNotifier>(fd.fd, type);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { Run(); });
        Notifiers.push_back(std::move(notifier));
      }
    }
    Watched = Seen;
  }
  if (timeoutMs < 0) {
    Deadline.stop();
    return;
  }
  // A pass that leaves the next deadline where it stood (a wake-up runs the loop more than once)
  // keeps the timer armed: restarting one costs Qt a timer's removal and insertion each time.
  const std::int64_t due = SteadyMs() + timeoutMs;
  if (Deadline.isActive() && std::llabs(due - DueMs) <= 1) return;
  DueMs = due;
  Deadline.start(timeoutMs);
}

std::unique_ptr<PulseLoop> NewQtPulseLoop() {
  auto loop = std::make_unique<QtPulseLoop>();
  if (loop->Api() == nullptr) return nullptr;
  return loop;
}

}  // namespace ppm
