#include "capture/CaptureEngine.h"

#include <new>
#include <string>

namespace ppm {

namespace {

constexpr std::string_view BadFormatText =
    "WaveInOpen Error. Your soundcard may not be suitable for this program or there may be a "
    "hardware problem.";
constexpr std::string_view OpenFailedText =
    "WaveInOpen Error. Soundcard input channel may be in use by another program.";
constexpr std::string_view StartupPrepareFailedText = "InPrepare error";
constexpr std::string_view StartupAddFailedText = "Add buffer error";
constexpr std::string_view StartFailedText = "Start error";
constexpr std::string_view UnprepareFailedText = "In-UnPrepare error";
// A meter that cannot find 2.4 kB for its next buffer cannot go on; saying so beats a frozen needle.
constexpr std::string_view OutOfMemoryText =
    "Out of memory: no room for the next capture buffer.";

constexpr int StartupBufferCount = 3;

void Fail(ErrorReporter& errors, std::string_view text) { errors.ShowError(std::string(text)); }

std::unique_ptr<CaptureBuffer> AllocateBuffer(ErrorReporter& errors) {
  try {
    auto buffer = std::make_unique<CaptureBuffer>();
    buffer->Block = std::make_unique_for_overwrite<std::byte[]>(BufferBytes);
    return buffer;
  } catch (const std::bad_alloc&) {
    Fail(errors, OutOfMemoryText);
    throw;  // reached only by a reporter that breaks its promise never to return
  }
}

}  // namespace

void OpenCapture(CaptureState& state, WaveInput& device, DeliveryFunction deliver,
                 ErrorReporter& errors) {
  state.Format = MeterCaptureFormat;
  // Only "bad format" counts here: a missing or busy device answers otherwise and is caught by
  // the open, with the text that fits it.
  if (device.QueryFormat(state.Format) == WaveErrBadFormat) Fail(errors, BadFormatText);
  if (device.Open(state.Format, std::move(deliver)) != WaveOk) Fail(errors, OpenFailedText);
  state.WaveHandle = &device;
  state.BuffersOut = 0;
  for (int i = 0; i < StartupBufferCount; ++i)
    QueueBuffer(state, errors, StartupPrepareFailedText, StartupAddFailedText);
  if (device.Start() != WaveOk) Fail(errors, StartFailedText);
  state.Closing = false;
  state.CloseAllowed = false;
}

void QueueBuffer(CaptureState& state, ErrorReporter& errors, std::string_view prepareFailureText,
                 std::string_view addFailureText) {
  std::unique_ptr<CaptureBuffer> buffer = AllocateBuffer(errors);
  WaveHeader& header = buffer->Header;
  header.lpData = buffer->Block.get();
  header.dwBufferLength = BufferBytes;
  header.dwBytesRecorded = 0;
  header.dwUser = 0;
  header.dwFlags = 0;
  header.dwLoops = 0;
  if (state.WaveHandle->PrepareHeader(*buffer) != WaveOk) Fail(errors, prepareFailureText);
  if (state.WaveHandle->AddBuffer(std::move(buffer)) != WaveOk) Fail(errors, addFailureText);
  // Counted only once the device holds it: the shutdown handshake waits for this to reach 0.
  ++state.BuffersOut;
}

void TakeBackBuffer(CaptureState& state, CaptureBuffer& buffer, ErrorReporter& errors) {
  --state.BuffersOut;
  if (state.WaveHandle->UnprepareHeader(buffer) != WaveOk) Fail(errors, UnprepareFailedText);
}

void ReleaseBuffer(std::unique_ptr<CaptureBuffer> buffer) {
  // The buffer and its data block end here, with the last owner.
  buffer.reset();
}

bool CloseIfDrained(CaptureState& state) {
  if (state.BuffersOut != 0) return false;
  // The close's result is of no use: the device holds nothing, and the window closes either way.
  if (state.WaveHandle != nullptr) state.WaveHandle->Close();
  state.WaveHandle = nullptr;
  state.CloseAllowed = true;
  return true;
}

bool CaptureCloseQuery(CaptureState& state) {
  // The reset's buffers only reach the event queue, so they are handled after Closing is set and
  // are therefore never queued again.
  if (state.WaveHandle != nullptr) state.WaveHandle->Reset();
  state.Closing = true;
  return state.CloseAllowed;
}

}  // namespace ppm
