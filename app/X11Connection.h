#pragma once
// The few pieces of plain X11 the meter uses beside Qt: the program's own connection to the X
// server, xcb's replies owned, atoms by name.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ppm {

// The connection Qt's xcb platform holds; null off X11.
xcb_connection_t* X11Connection();

// xcb's replies are malloc'ed: owned by this, freed with free().
struct FreeXcbReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeXcbReply>;

// The atom of that name if the X server has it (none is made: an atom nobody created names
// nothing a window manager offers); XCB_ATOM_NONE otherwise.
xcb_atom_t ExistingAtom(xcb_connection_t* connection, const char* name);

}  // namespace ppm
