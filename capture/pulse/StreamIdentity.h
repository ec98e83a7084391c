#pragma once
// How the desktop's sound settings name the meter's record stream: the stream and the client are
// "PPM"; the application id and the icon name let the settings find the meter's launcher entry and
// show its icon. Empty values are left out.

#include <string>

namespace ppm {

struct StreamIdentity {
  std::string ApplicationId;
  std::string IconName;
};

}  // namespace ppm
