#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into a close request of the meter window, handled in the event loop
// rather than in the signal handler, so that the capture drains and the position is stored.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace ppm {

class SignalBridge : public QObject {
 public:
  // onSignal runs on the GUI thread, in whichever event loop runs, for every such signal.
  explicit SignalBridge(std::function<void()> onSignal, QObject* parent = nullptr);
  ~SignalBridge() override;

 private:
  void ReadPending();

  std::function<void()> OnSignal;
  std::unique_ptr<QSocketNotifier> Notifier;
};

}  // namespace ppm
