#pragma once
// A sound file (WAV, FLAC, Ogg/Vorbis and whatever else libsndfile reads) as the two signals the
// dials meter: stereo frames as float, 1.0 for digital full scale. A mono file's one channel goes
// to both; of more channels, the first two.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ppm {

class SoundFileReader {
 public:
  // Opens path for reading; throws AnalysisError naming the file and libsndfile's reason.
  explicit SoundFileReader(const std::string& path);
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  std::int32_t FramesPerSecond() const { return Rate; }
  std::int32_t Channels() const { return ChannelCount; }

  // Fills stereo with the next frames, interleaved A then B (its size is twice the frames wanted),
  // and answers how many it read: fewer only at the end of the file, 0 after it. Throws
  // AnalysisError when the file cannot be read on.
  std::size_t ReadStereo(std::span<float> stereo);

 private:
  struct File;
  std::unique_ptr<File> Sound;
  std::string Path;
  std::int32_t Rate = 0;
  std::int32_t ChannelCount = 0;
};

}  // namespace ppm
