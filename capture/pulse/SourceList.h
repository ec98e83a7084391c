#pragma once
// The sound server's sources, asked once, for the command line's --list-sources: no thread of
// its own, no display.

#include <string>
#include <vector>

#include "capture/SoundSources.h"

namespace ppm {

// Fills sources in the server's order; on failure answers false with error saying why (no
// server answered, or it would not tell).
bool ListSoundSources(std::vector<SoundSource>& sources, std::string& error);

}  // namespace ppm
