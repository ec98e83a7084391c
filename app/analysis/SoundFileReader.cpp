#include "app/analysis/SoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/SoundFileOpen.h"

namespace ppm {

struct SoundFileReader::File {
  explicit File(const std::string& path) : Handle(OpenSoundFile(path, Info, Reason)) {}
  ~File() {
    if (Handle != nullptr) sf_close(Handle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  SF_INFO Info{};
  std::string Reason;  // why it could not be opened
  SNDFILE* Handle;
  std::vector<float> Interleaved;  // one read's frames in all the file's channels
};

SoundFileReader::SoundFileReader(const std::string& path)
    : Sound(std::make_unique<File>(path)), Path(path) {
  if (Sound->Handle == nullptr) throw AnalysisError(path + ": " + Sound->Reason);
  Rate = Sound->Info.samplerate;
  ChannelCount = Sound->Info.channels;
  // Integer samples are read as float divided by 32768 (libsndfile's default), so a 16-bit file's
  // samples come back to the same integers.
  sf_command(Sound->Handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
}

SoundFileReader::~SoundFileReader() = default;

std::size_t SoundFileReader::ReadStereo(std::span<float> stereo) {
  const std::size_t wanted = stereo.size() / 2;
  const auto channels = static_cast<std::size_t>(ChannelCount);
  if (Sound->Interleaved.size() < wanted * channels) Sound->Interleaved.resize(wanted * channels);
  const sf_count_t read =
      sf_readf_float(Sound->Handle, Sound->Interleaved.data(), static_cast<sf_count_t>(wanted));
  if (read < 0 || (read == 0 && sf_error(Sound->Handle) != SF_ERR_NO_ERROR)) {
    throw AnalysisError(Path + ": " + sf_strerror(Sound->Handle));
  }
  const auto frames = static_cast<std::size_t>(read);
  const float* in = Sound->Interleaved.data();
  for (std::size_t k = 0; k < frames; ++k, in += channels) {
    stereo[2 * k] = in[0];
    stereo[2 * k + 1] = channels > 1 ? in[1] : in[0];
  }
  return frames;
}

}  // namespace ppm
