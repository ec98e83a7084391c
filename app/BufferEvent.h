#pragma once
// Carries a buffer the device has returned to the meter window's event queue, so that the
// metering cycle runs on the GUI thread and never from inside a device call.

#include <QEvent>
#include <memory>

#include "capture/WaveInput.h"

namespace ppm {

class BufferEvent : public QEvent {
 public:
  static QEvent::Type EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  explicit BufferEvent(std::unique_ptr<CaptureBuffer> buffer)
      : QEvent(EventType()), Buffer(std::move(buffer)) {}

  // Owned by the event until the meter window's handler takes it; an event that is never
  // handled (the program ended first) releases it with itself.
  std::unique_ptr<CaptureBuffer> Buffer;
};

}  // namespace ppm
