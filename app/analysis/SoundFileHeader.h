#pragma once
// What a sound file's header says before it is metered: whether any reader knows it, and how many
// frames it claims, so that a file that ends before its header's length is told from a whole one.
// libsndfile counts a WAV file's frames by what the file holds, not by its data chunk, so the
// chunk's own size is read here. Called on the thread that meters the file.

#include <cstdint>
#include <optional>
#include <string>

namespace ppm {

struct SoundFileHeader {
  bool Readable = false;  // the file can be opened for reading at all
  bool Known = false;     // a reader knows its format
  std::string Reason;     // why not, when it is not Readable or not Known
  std::int32_t FramesPerSecond = 0;
  std::int32_t Channels = 0;
  std::int64_t DeclaredFrames = 0;  // the length its header states
};

SoundFileHeader ReadSoundFileHeader(const std::string& path);

// For a file that ended before its header's length, both lengths in frames and seconds; empty
// when read, the frames the analysis got, is the whole of it.
std::string TruncationText(const SoundFileHeader& header, std::int64_t read);

}  // namespace ppm
