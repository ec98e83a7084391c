#include "app/X11WindowHints.h"

#include "app/X11Connection.h"

#include <xcb/xcb.h>

#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ppm {
namespace {

// The layers of the older GNOME window-manager hint.
constexpr std::uint32_t NormalLayer = 4;
constexpr std::uint32_t OnTopLayer = 6;

// Whether the window manager lists the layer request among the older protocols it supports.
bool LayerRequestSupported(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t layer) {
  const xcb_atom_t protocols = ExistingAtom(connection, "_WIN_PROTOCOLS");
  if (protocols == XCB_ATOM_NONE) return false;
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, root, protocols, XCB_ATOM_ATOM, 0, 64), nullptr));
  if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return false;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / static_cast<int>(sizeof(xcb_atom_t));
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == layer) return true;
  }
  return false;
}

// The Motif hints' fields and bits that matter here. In both the functions and the decorations
// the first bit means "all but the ones listed".
constexpr std::uint32_t MotifFunctionsGiven = 1u << 0;    // flags: the functions field counts
constexpr std::uint32_t MotifDecorationsGiven = 1u << 1;  // flags: the decorations field counts
constexpr std::uint32_t MotifAllBut = 1u << 0;
constexpr std::uint32_t MotifResizeFunction = 1u << 1;
constexpr std::uint32_t MotifResizeHandles = 1u << 2;  // decorations: the frame's resize handles
constexpr int MotifHintsLength = 5;

// Takes one bit out of a field of the hints, given or not.
void Without(std::uint32_t& flags, std::uint32_t given, std::uint32_t& field, std::uint32_t bit) {
  if ((flags & given) == 0) {
    flags |= given;
    field = MotifAllBut | bit;
  } else if ((field & MotifAllBut) != 0) {
    field |= bit;
  } else {
    field &= ~bit;
  }
}

}  // namespace

void OfferNoResize(const QWindow& window) {
  xcb_connection_t* const connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_atom_t motif = ExistingAtom(connection, "_MOTIF_WM_HINTS");
  if (motif == XCB_ATOM_NONE) return;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, id, motif, motif, 0, MotifHintsLength), nullptr));
  std::uint32_t hints[MotifHintsLength] = {};
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == sizeof hints) {
    std::memcpy(hints, xcb_get_property_value(reply.get()), sizeof hints);
  }
  // Neither the function nor the frame's handles: window managers offer resizing for either.
  Without(hints[0], MotifFunctionsGiven, hints[1], MotifResizeFunction);
  Without(hints[0], MotifDecorationsGiven, hints[2], MotifResizeHandles);
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motif, motif, 32, MotifHintsLength, hints);
  xcb_flush(connection);
}

void RequestStackingLayer(const QWindow& window, bool onTop) {
  xcb_connection_t* const connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (screen == nullptr) return;
  // Atoms the window manager has not created are not interned: without them it offers nothing.
  const xcb_atom_t layer = ExistingAtom(connection, "_WIN_LAYER");
  if (layer == XCB_ATOM_NONE || !LayerRequestSupported(connection, screen->root, layer)) return;

  xcb_client_message_event_t request{};
  request.response_type = XCB_CLIENT_MESSAGE;
  request.format = 32;
  request.window = static_cast<xcb_window_t>(window.winId());
  request.type = layer;
  request.data.data32[0] = onTop ? OnTopLayer : NormalLayer;
  request.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(connection);
}

}  // namespace ppm
