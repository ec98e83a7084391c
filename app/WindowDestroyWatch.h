#pragma once
// Notices the meter window destroyed by another program (xdotool windowclose, a session tool), which
// no close event reports: Qt would go on with a window that no longer exists, and the program would
// record for ever with nothing on the screen. The window's end is then taken as a close request.

#include <QAbstractNativeEventFilter>
#include <QWindow>
#include <functional>

namespace ppm {

class WindowDestroyWatch final : public QAbstractNativeEventFilter {
 public:
  // Watches window's X11 window (nothing elsewhere); destroyed runs in the event loop, once.
  WindowDestroyWatch(const QWindow& window, std::function<void()> destroyed);
  ~WindowDestroyWatch() override;
  WindowDestroyWatch(const WindowDestroyWatch&) = delete;
  WindowDestroyWatch& operator=(const WindowDestroyWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  WId Watched;
  std::function<void()> Destroyed;
  bool Reported = false;
};

}  // namespace ppm
