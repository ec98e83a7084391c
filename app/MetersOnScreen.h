#pragma once
// The other meters on the screen, as the X server knows them: a meter is a top-level window of
// the meter's own window class named " PPM", mapped and viewable. Under a window manager that
// lists its clients on the root window (_NET_CLIENT_LIST) those are asked; otherwise the root's
// children and, where a window manager frames them, the children of the frames. On a platform
// other than X11 (Wayland without XWayland) nothing is found: the compositor places windows there.

#include <QList>
#include <QRect>

class QWindow;

namespace ppm {

// own: the meter's own window, shown or about to be (its class is the one looked for, and it is
// left out). The answer is in logical pixels, each window's own area without a frame.
QList<QRect> OtherMetersOnScreen(const QWindow& own);

}  // namespace ppm
