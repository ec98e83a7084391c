#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a close request of the meter window, handled in the event loop
// rather than in the signal handler, so that the capture drains and the position is stored.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace ppm {

// From the first instruction of main: SIGTERM, SIGINT and SIGHUP only leave a byte in a pipe, so
// that none can end the program half-started. Calling it again changes nothing.
void CatchTerminationSignals();
// Whether such a signal came and is still waiting in the pipe (takes it); never blocks. For the
// moments before the event loop, when nobody reads the pipe yet.
bool TerminationSignalCame();

class SignalBridge : public QObject {
 public:
  // onSignal runs on the GUI thread, in whichever event loop runs, for every such signal, also for
  // one that came before the bridge and was not taken.
  explicit SignalBridge(std::function<void()> onSignal, QObject* parent = nullptr);
  ~SignalBridge() override;

 private:
  void ReadPending();

  std::function<void()> OnSignal;
  std::unique_ptr<QSocketNotifier> Notifier;
};

}  // namespace ppm
