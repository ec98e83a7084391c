#include "capture/pulse/BufferQueue.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace ppm {

BufferQueue::BufferQueue(pa_mainloop_api* api, DeliveryFunction deliver, Needs& needs)
    : Api(api), Deliver(std::move(deliver)), Others(needs) {
  FillEvent = Api->defer_new(Api, OnFill, this);
  if (FillEvent == nullptr) return;
  Api->defer_enable(FillEvent, 0);
  // The engine keeps three buffers queued: a fill hands on at most that many, without allocating.
  Filled.reserve(4);
}

BufferQueue::~BufferQueue() {
  if (FillEvent != nullptr) Api->defer_free(FillEvent);
}

void BufferQueue::SetStream(pa_stream* stream) {
  Stream = stream;
  PeekOffsetBytes = 0;
}

void BufferQueue::Add(std::unique_ptr<CaptureBuffer> buffer) {
  buffer->Header.dwFlags = (buffer->Header.dwFlags & ~FlagDone) | FlagQueued;
  buffer->Header.dwBytesRecorded = 0;
  Queue.push_back(std::move(buffer));
  // Sound that waited for a buffer is copied in the loop, not here. Only then is the loop
  // woken: in the steady state every fill has consumed all there was, and a wake-up per
  // buffer would cost the thread a second round trip through the kernel. (The device's own flag,
  // not the stream's readable size: every call into libpulse asks the kernel for the process id.)
  if (Recording && Stream != nullptr && SoundWaiting) Api->defer_enable(FillEvent, 1);
}

// Copies recorded bytes into the queued buffers, oldest first, and delivers the full ones, all
// together at the end: the GUI thread then takes them in one go (and, with the loop on a thread of
// its own, wakes once for them and finds the loop's lock free when it queues the next buffer
// rather than waiting for the rest of the fill). Bytes for which no
// buffer is queued stay with the stream until the next add.
void BufferQueue::Fill() {
  FillQueue();
  for (std::unique_ptr<CaptureBuffer>& buffer : Filled) {
    if (Deliver) Deliver(std::move(buffer));
  }
  Filled.clear();
}

void BufferQueue::FillQueue() {
  if (!Recording || Stream == nullptr) return;
  SoundWaiting = false;
  while (!Queue.empty()) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(Stream, &data, &bytes) < 0) {
      Others.ReadFailed();
      return;
    }
    if (bytes == 0) return;
    Others.SoundCame();
    if (data != nullptr) {
      CaptureBuffer& front = *Queue.front();
      const std::size_t count = std::min<std::size_t>(
          bytes - PeekOffsetBytes, front.Header.dwBufferLength - FrontFilledBytes);
      std::memcpy(front.Header.lpData + FrontFilledBytes,
                  static_cast<const std::byte*>(data) + PeekOffsetBytes, count);
      FrontFilledBytes += static_cast<std::uint32_t>(count);
      PeekOffsetBytes += count;
      if (FrontFilledBytes == front.Header.dwBufferLength) Filled.push_back(TakeFront());
      if (PeekOffsetBytes < bytes) continue;
    }
    // A hole (no data for a stretch) is skipped: a meter has nothing to show for it.
    PeekOffsetBytes = 0;
    if (pa_stream_drop(Stream) < 0) {
      Others.ReadFailed();
      return;
    }
  }
  // Every queued buffer is full: what the stream holds now waits for the next add.
  SoundWaiting = true;
}

void BufferQueue::Discard() {
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_peek(Stream, &data, &bytes) == 0 && bytes > 0) {
    if (pa_stream_drop(Stream) < 0) break;
  }
  PeekOffsetBytes = 0;
}

// The front buffer, done with what it holds.
std::unique_ptr<CaptureBuffer> BufferQueue::TakeFront() {
  std::unique_ptr<CaptureBuffer> buffer = std::move(Queue.front());
  Queue.pop_front();
  buffer->Header.dwBytesRecorded = FrontFilledBytes;
  buffer->Header.dwFlags = (buffer->Header.dwFlags & ~FlagQueued) | FlagDone;
  FrontFilledBytes = 0;
  return buffer;
}

void BufferQueue::DeliverFront() {
  std::unique_ptr<CaptureBuffer> buffer = TakeFront();
  if (Deliver) Deliver(std::move(buffer));
}

void BufferQueue::DeliverSilence() {
  if (!Recording || Queue.empty()) return;
  CaptureBuffer& front = *Queue.front();
  std::memset(front.Header.lpData + FrontFilledBytes, 0, front.Header.dwBufferLength - FrontFilledBytes);
  FrontFilledBytes = front.Header.dwBufferLength;
  DeliverFront();
}

void BufferQueue::DeliverAll() {
  while (!Queue.empty()) DeliverFront();
}

void BufferQueue::OnFill(pa_mainloop_api* api, pa_defer_event* event, void* self) {
  api->defer_enable(event, 0);
  static_cast<BufferQueue*>(self)->Fill();
}

}  // namespace ppm
