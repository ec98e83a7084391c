#pragma once
// The fatal error report of the running program: stops further deliveries, shows the message box
// and ends the program with status 1 (a failure), storing nothing.

#include <functional>
#include <string>

#include "capture/ErrorReporter.h"

namespace ppm {

class QtErrorReporter : public ErrorReporter {
 public:
  // stopDeliveries runs first, so that no returned buffer reaches the metering cycle while the
  // box is on screen.
  explicit QtErrorReporter(std::function<void()> stopDeliveries)
      : StopDeliveries(std::move(stopDeliveries)) {}

  [[noreturn]] void ShowError(const std::string& text) override;

  // A fatal box is on the screen: a termination signal now ends the program as the box would.
  static bool Showing();

 private:
  std::function<void()> StopDeliveries;
};

}  // namespace ppm
