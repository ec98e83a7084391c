#pragma once
// The buffers queued with the PulseAudio input, oldest first, and their fill: the recorded sound
// is copied from the record stream into them in the order they were added, and each full buffer
// goes to the delivery function. Made at the open, touched under the loop's lock only.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "capture/WaveInput.h"

struct pa_defer_event;
struct pa_mainloop_api;
struct pa_stream;

namespace ppm {

class BufferQueue {
 public:
  // What the fill tells the rest of the device, from within the loop.
  class Needs {
   public:
    // Recorded bytes came from the stream.
    virtual void SoundCame() = 0;
    // The stream could not be read: the fill stops, and what it filled is delivered.
    virtual void ReadFailed() = 0;

   protected:
    ~Needs() = default;
  };

  // The device's own header flags.
  static constexpr std::uint32_t FlagDone = 0x01;
  static constexpr std::uint32_t FlagPrepared = 0x02;
  static constexpr std::uint32_t FlagQueued = 0x10;

  // Made() is false when the loop could not make the fill's event.
  BufferQueue(pa_mainloop_api* api, DeliveryFunction deliver, Needs& needs);
  ~BufferQueue();
  BufferQueue(const BufferQueue&) = delete;
  BufferQueue& operator=(const BufferQueue&) = delete;
  bool Made() const { return FillEvent != nullptr; }

  // The stream the recorded sound comes from, or null while there is none. A new one is read from
  // its beginning.
  void SetStream(pa_stream* stream);
  // Between Start and Reset: recorded bytes go into buffers.
  void SetRecording(bool recording) { Recording = recording; }
  bool IsRecording() const { return Recording; }

  // Queues a prepared buffer behind the others; sound that waited for it is copied in the loop.
  void Add(std::unique_ptr<CaptureBuffer> buffer);
  // Copies what the stream holds into the queued buffers and delivers the full ones.
  void Fill();
  // Drops everything recorded and not yet copied.
  void Discard();
  // The front buffer, with what it holds, made up with silence and handed back.
  void DeliverSilence();
  // Hands back every queued buffer, partly filled or empty, each on its own.
  void DeliverAll();

 private:
  static void OnFill(pa_mainloop_api* api, pa_defer_event* event, void* self);
  void FillQueue();
  std::unique_ptr<CaptureBuffer> TakeFront();
  void DeliverFront();

  pa_mainloop_api* Api;
  DeliveryFunction Deliver;
  Needs& Others;
  pa_defer_event* FillEvent = nullptr;  // runs a fill in the loop after an add
  pa_stream* Stream = nullptr;
  std::deque<std::unique_ptr<CaptureBuffer>> Queue;  // oldest first; the front one is filling
  std::vector<std::unique_ptr<CaptureBuffer>> Filled;  // filled by the running fill, not yet handed on
  std::uint32_t FrontFilledBytes = 0;
  std::size_t PeekOffsetBytes = 0;  // bytes of the stream's current fragment already copied
  bool Recording = false;           // between Start and Reset: recorded bytes go into buffers
  bool SoundWaiting = false;        // a fill stopped for want of a queued buffer
};

}  // namespace ppm
