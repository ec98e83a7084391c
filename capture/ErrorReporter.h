#pragma once
// The one report of a fatal failure. The real reporter shows the message box and ends the
// program; it never returns, so nothing after a failing call runs.

#include <string>

namespace ppm {

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  [[noreturn]] virtual void ShowError(const std::string& text) = 0;
};

}  // namespace ppm
