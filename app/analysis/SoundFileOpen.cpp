#include "app/analysis/SoundFileOpen.h"

#include <mutex>

namespace ppm {

namespace {

std::mutex Opening;

}  // namespace

SNDFILE* OpenSoundFile(const std::string& path, SF_INFO& info, std::string& reason) {
  const std::lock_guard<std::mutex> hold(Opening);
  SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
  if (sound == nullptr) reason = sf_strerror(nullptr);
  return sound;
}

SNDFILE* OpenSoundBytes(SF_VIRTUAL_IO& io, void* user, SF_INFO& info, std::string& reason) {
  const std::lock_guard<std::mutex> hold(Opening);
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, user);
  if (sound == nullptr) reason = sf_strerror(nullptr);
  return sound;
}

}  // namespace ppm
