#include "app/MetersOnScreen.h"

#include "app/X11Connection.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ppm {
namespace {

// The meter window's name; its title bar, had it one, would show it.
const QByteArray MeterWindowName = QByteArrayLiteral(" PPM");

// A property's bytes, or none where the window has no such property. At most 64 KiB are asked
// for: more than any name or class, and than the client list of any desktop.
xcb_get_property_cookie_t AskProperty(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property) {
  return xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 16384);
}

std::optional<QByteArray> PropertyBytes(xcb_connection_t* connection, xcb_get_property_cookie_t cookie) {
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
  if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
  return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                    xcb_get_property_value_length(reply.get()));
}

// WM_CLASS holds the instance name and the class, each ended by a zero byte.
QByteArray ClassOf(const QByteArray& wmClass) { return wmClass.split('\0').value(1); }

std::vector<xcb_window_t> Windows(const QByteArray& list) {
  std::vector<xcb_window_t> windows(static_cast<std::size_t>(list.size()) / sizeof(xcb_window_t));
  if (!windows.empty()) std::memcpy(windows.data(), list.constData(), windows.size() * sizeof(xcb_window_t));
  return windows;
}

std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_window_t window) {
  const XcbReply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

// The top-level windows of the programs: the window manager's list of its clients where it keeps
// one; else the root's children, and the children of those that are a window manager's frames
// (they carry no WM_CLASS of their own).
std::vector<xcb_window_t> ClientWindows(xcb_connection_t* connection, xcb_window_t root) {
  const xcb_atom_t clientList = ExistingAtom(connection, "_NET_CLIENT_LIST");
  if (clientList != XCB_ATOM_NONE) {
    if (const auto list = PropertyBytes(connection, AskProperty(connection, root, clientList))) {
      return Windows(*list);
    }
  }
  std::vector<xcb_window_t> clients;
  const std::vector<xcb_window_t> topLevel = Children(connection, root);
  std::vector<xcb_get_property_cookie_t> classes;
  for (const xcb_window_t window : topLevel) classes.push_back(AskProperty(connection, window, XCB_ATOM_WM_CLASS));
  for (std::size_t i = 0; i < topLevel.size(); ++i) {
    if (PropertyBytes(connection, classes[i])) {
      clients.push_back(topLevel[i]);
    } else {
      for (const xcb_window_t child : Children(connection, topLevel[i])) clients.push_back(child);
    }
  }
  return clients;
}

// From the X server's pixels to Qt's logical ones: Qt keeps each screen's origin and divides the
// distance from it by the screen's ratio.
QRect Logical(const QRect& native) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const qreal ratio = screen->devicePixelRatio();
    const QRect logical = screen->geometry();
    const QRect nativeScreen(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
    if (!nativeScreen.contains(native.topLeft()) || ratio == 1.0) continue;
    const QPointF offset = QPointF(native.topLeft() - nativeScreen.topLeft()) / ratio;
    return QRect(logical.topLeft() + offset.toPoint(), (QSizeF(native.size()) / ratio).toSize());
  }
  return native;
}

}  // namespace

QList<QRect> OtherMetersOnScreen(const QWindow& own) {
  xcb_connection_t* const connection = X11Connection();
  if (connection == nullptr) return {};
  const auto ownWindow = static_cast<xcb_window_t>(own.winId());

  const XcbReply<xcb_get_geometry_reply_t> ownGeometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, ownWindow), nullptr));
  if (!ownGeometry) return {};
  const xcb_window_t root = ownGeometry->root;
  // The class Qt gave this meter's window; a meter started from another build or under another
  // name still has the same one.
  QByteArray meterClass = ClassOf(
      PropertyBytes(connection, AskProperty(connection, ownWindow, XCB_ATOM_WM_CLASS)).value_or(QByteArray()));
  if (meterClass.isEmpty()) meterClass = QCoreApplication::applicationName().toLocal8Bit();
  const xcb_atom_t netName = ExistingAtom(connection, "_NET_WM_NAME");

  std::vector<xcb_window_t> candidates;
  for (const xcb_window_t window : ClientWindows(connection, root)) {
    if (window != ownWindow) candidates.push_back(window);
  }
  // Every question asked first and the answers taken after: one wait for all the windows.
  struct Questions {
    xcb_get_window_attributes_cookie_t Attributes;
    xcb_get_property_cookie_t Class;
    xcb_get_property_cookie_t NetName;
    xcb_get_property_cookie_t Name;
    xcb_get_geometry_cookie_t Geometry;
    xcb_translate_coordinates_cookie_t Origin;
  };
  std::vector<Questions> questions;
  for (const xcb_window_t window : candidates) {
    questions.push_back({xcb_get_window_attributes(connection, window),
                         AskProperty(connection, window, XCB_ATOM_WM_CLASS),
                         AskProperty(connection, window, netName != XCB_ATOM_NONE ? netName : xcb_atom_t{XCB_ATOM_WM_NAME}),
                         AskProperty(connection, window, XCB_ATOM_WM_NAME),
                         xcb_get_geometry(connection, window),
                         xcb_translate_coordinates(connection, window, root, 0, 0)});
  }
  QList<QRect> meters;
  for (const Questions& asked : questions) {
    // Every reply is taken, also after a window turned out to be none of ours.
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, asked.Attributes, nullptr));
    const auto wmClass = PropertyBytes(connection, asked.Class);
    const auto netNameBytes = PropertyBytes(connection, asked.NetName);
    const auto nameBytes = PropertyBytes(connection, asked.Name);
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, asked.Geometry, nullptr));
    const XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection, asked.Origin, nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (!wmClass || ClassOf(*wmClass) != meterClass) continue;
    if (netNameBytes.value_or(nameBytes.value_or(QByteArray())) != MeterWindowName) continue;
    if (!geometry || !origin) continue;
    meters.push_back(Logical(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height)));
  }
  return meters;
}

}  // namespace ppm
