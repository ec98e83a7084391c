#include "app/SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>

namespace ppm {
namespace {

// The handler may only write to the pipe; the GUI thread reads it.
int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

}  // namespace

void CatchTerminationSignals() {
  if (SignalPipe[0] >= 0) return;
  if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::perror("PPM: no pipe for SIGTERM, SIGINT and SIGHUP, they will end the meter at once");
    SignalPipe[0] = SignalPipe[1] = -1;
    return;
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // The terminal that started the meter closed, or the session ends: a close like the others.
  sigaction(SIGHUP, &action, nullptr);
}

bool TerminationSignalCame() {
  if (SignalPipe[0] < 0) return false;
  std::array<char, 64> bytes{};
  bool any = false;
  while (::read(SignalPipe[0], bytes.data(), bytes.size()) > 0) any = true;
  return any;
}

SignalBridge::SignalBridge(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), OnSignal(std::move(onSignal)) {
  CatchTerminationSignals();
  if (SignalPipe[0] < 0) return;
  Notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
  connect(Notifier.get(), &QSocketNotifier::activated, this, [this] { ReadPending(); });
}

SignalBridge::~SignalBridge() {
  if (!Notifier) return;
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  Notifier.reset();
  ::close(SignalPipe[0]);
  ::close(SignalPipe[1]);
  SignalPipe[0] = SignalPipe[1] = -1;
}

void SignalBridge::ReadPending() {
  if (TerminationSignalCame() && OnSignal) OnSignal();
}

}  // namespace ppm
