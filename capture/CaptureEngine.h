#pragma once
// The capture engine: keeps three buffers queued with the device, takes each back as it returns,
// and shuts the device down in order (reset, drain without replacement, close, then permission)
// before the meter window may close. Runs on the GUI thread only.

#include <cstdint>
#include <memory>
#include <string_view>

#include "capture/ErrorReporter.h"
#include "capture/WaveInput.h"

namespace ppm {

struct CaptureState {
  WaveInput* WaveHandle = nullptr;  // the open device; none before the open and after the close
  bool Closing = false;             // a close request was made: returned buffers are not replaced
  bool CloseAllowed = false;        // the drained device is closed: the window may close
  std::int32_t BuffersOut = 0;      // buffers the device holds, 0-3
  CaptureFormat Format{};           // built once by OpenCapture, kept for the run
};

void OpenCapture(CaptureState& state, WaveInput& device, DeliveryFunction deliver,
                 ErrorReporter& errors);
void QueueBuffer(CaptureState& state, ErrorReporter& errors, std::string_view prepareFailureText,
                 std::string_view addFailureText);
void TakeBackBuffer(CaptureState& state, CaptureBuffer& buffer, ErrorReporter& errors);
void ReleaseBuffer(std::unique_ptr<CaptureBuffer> buffer);
// True when the device was drained and is now closed.
bool CloseIfDrained(CaptureState& state);
// True when the window may close.
bool CaptureCloseQuery(CaptureState& state);

}  // namespace ppm
