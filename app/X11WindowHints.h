#pragma once
// What the meter tells X11 window managers beyond what Qt says for it.
//
// Always on top in the terms of window managers that keep the older GNOME layer hint. Such a
// window manager (icewm among them) takes the layer a window was mapped with as the layer the
// window asked for: a later _NET_WM_STATE change of "above" alone moves it out of that layer
// only while the state lasts, so a meter mapped on top would stay on top after being told not to.
// The meter therefore asks for its layer in the older terms as well, where the window manager
// says it understands them.

class QWindow;

namespace ppm {

// Asks the window manager for the normal layer or the on-top layer for the shown window, through
// the _WIN_LAYER request, when the window manager announces it in _WIN_PROTOCOLS; does nothing
// on other window managers and off X11.
void RequestStackingLayer(const QWindow& window, bool onTop);

// A fixed-size window with a title bar: Qt's Motif hints offer resizing to any window with a
// title, and window managers that read them (icewm) offer it although the size hints forbid any
// other size. Takes resizing and the frame's resize handles out of the window's Motif hints,
// which a window manager follows also on a mapped window. Does nothing off X11.
void OfferNoResize(const QWindow& window);

}  // namespace ppm
