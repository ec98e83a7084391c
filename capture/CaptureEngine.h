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

// The texts the metering cycle hands to QueueBuffer for its re-queue; the start-up queueing in
// OpenCapture has texts of its own.
inline constexpr std::string_view CyclePrepareFailureText = "In Prepare error 2";
inline constexpr std::string_view CycleAddFailureText = "Add buffer error 2";

void OpenCapture(CaptureState& state, WaveInput& device, DeliveryFunction deliver,
                 ErrorReporter& errors);
// Allocates, prepares and adds one fresh buffer; an allocation failure is fatal too.
void QueueBuffer(CaptureState& state, ErrorReporter& errors, std::string_view prepareFailureText,
                 std::string_view addFailureText);
// The buffer's data may be read only after this.
void TakeBackBuffer(CaptureState& state, CaptureBuffer& buffer, ErrorReporter& errors);
void ReleaseBuffer(std::unique_ptr<CaptureBuffer> buffer);
// True when the device was drained and is now closed.
bool CloseIfDrained(CaptureState& state);
// True when the window may close.
bool CaptureCloseQuery(CaptureState& state);

}  // namespace ppm
