#include "app/analysis/SoundFileOpen.h"

#include <mutex>

namespace ppm {

SNDFILE* OpenSoundFile(const std::string& path, SF_INFO& info, std::string& reason) {
  static std::mutex Opening;
  const std::lock_guard<std::mutex> hold(Opening);
  SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
  if (sound == nullptr) reason = sf_strerror(nullptr);
  return sound;
}

}  // namespace ppm
