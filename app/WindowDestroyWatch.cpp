#include "app/WindowDestroyWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace ppm {

WindowDestroyWatch::WindowDestroyWatch(const QWindow& window, std::function<void()> destroyed)
    : Watched(window.winId()), Destroyed(std::move(destroyed)) {
  QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowDestroyWatch::~WindowDestroyWatch() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowDestroyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (Reported || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
  const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
  if (destroy->window != Watched) return false;
  Reported = true;
  // Outside the filter: the close runs through the event loop like any other.
  QMetaObject::invokeMethod(QCoreApplication::instance(), Destroyed, Qt::QueuedConnection);
  return false;
}

}  // namespace ppm
