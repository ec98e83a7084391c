#pragma once
// A sound file (WAV, FLAC, Ogg/Vorbis and whatever else libsndfile reads) as frames of all its
// channels as float, 1.0 for digital full scale, and the loudspeakers its channel map names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/analysis/ChannelLayout.h"

namespace ppm {

class SoundFileReader {
 public:
  // Opens path for reading; throws AnalysisError naming the file and libsndfile's reason.
  explicit SoundFileReader(const std::string& path);
  // Reads a file's bytes held in memory, named `name` in its errors; bytes outlives the reader.
  SoundFileReader(std::span<const std::byte> bytes, const std::string& name);
  ~SoundFileReader();
  SoundFileReader(const SoundFileReader&) = delete;
  SoundFileReader& operator=(const SoundFileReader&) = delete;

  const std::string& Name() const { return Path; }
  std::int32_t FramesPerSecond() const { return Rate; }
  std::int32_t Channels() const { return ChannelCount; }
  // The file's channel map, a speaker per channel; empty where the file has none.
  const std::vector<Speaker>& Map() const { return Speakers; }

  // Fills frames with the next frames, interleaved in the file's channel order (its size is
  // Channels() times the frames wanted), and answers how many it read: fewer only at the end of
  // the file, 0 after it. Throws AnalysisError when the file cannot be read on.
  std::size_t ReadFrames(std::span<float> frames);

 private:
  struct File;
  void Start();

  std::unique_ptr<File> Sound;
  std::string Path;
  std::int32_t Rate = 0;
  std::int32_t ChannelCount = 0;
  std::vector<Speaker> Speakers;
};

}  // namespace ppm
