#include "app/analysis/SoundFileReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/SoundFileOpen.h"

namespace ppm {

namespace {

// A file's bytes in memory, read through libsndfile's virtual I/O.
struct MemoryBytes {
  std::span<const std::byte> Bytes;
  sf_count_t At = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryBytes*>(user)->Bytes.size());
}

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* memory = static_cast<MemoryBytes*>(user);
  const auto length = static_cast<sf_count_t>(memory->Bytes.size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = memory->At + offset;
  if (whence == SEEK_END) to = length + offset;
  if (to < 0 || to > length) return -1;
  memory->At = to;
  return to;
}

sf_count_t MemoryRead(void* into, sf_count_t count, void* user) {
  auto* memory = static_cast<MemoryBytes*>(user);
  const auto length = static_cast<sf_count_t>(memory->Bytes.size());
  const sf_count_t take = std::clamp<sf_count_t>(count, 0, length - memory->At);
  if (take > 0) {
    std::memcpy(into, memory->Bytes.data() + memory->At, static_cast<std::size_t>(take));
  }
  memory->At += take;
  return take;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return static_cast<MemoryBytes*>(user)->At; }

Speaker SpeakerOf(int position) {
  switch (position) {
    case SF_CHANNEL_MAP_MONO:
      return Speaker::Mono;
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
      return Speaker::Left;
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
      return Speaker::Right;
    case SF_CHANNEL_MAP_CENTER:
    case SF_CHANNEL_MAP_FRONT_CENTER:
      return Speaker::Centre;
    case SF_CHANNEL_MAP_LFE:
      return Speaker::Lfe;
    case SF_CHANNEL_MAP_REAR_LEFT:
      return Speaker::BackLeft;
    case SF_CHANNEL_MAP_REAR_RIGHT:
      return Speaker::BackRight;
    case SF_CHANNEL_MAP_REAR_CENTER:
      return Speaker::BackCentre;
    case SF_CHANNEL_MAP_SIDE_LEFT:
      return Speaker::SideLeft;
    case SF_CHANNEL_MAP_SIDE_RIGHT:
      return Speaker::SideRight;
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
      return Speaker::LeftOfCentre;
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
      return Speaker::RightOfCentre;
    case SF_CHANNEL_MAP_TOP_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_TOP_FRONT_CENTER:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_CENTER:
      return Speaker::Height;
    default:
      return Speaker::Unknown;
  }
}

}  // namespace

struct SoundFileReader::File {
  explicit File(const std::string& path) : Handle(OpenSoundFile(path, Info, Reason)) {}
  explicit File(std::span<const std::byte> bytes)
      : Memory{bytes}, Handle(OpenSoundBytes(Io, &Memory, Info, Reason)) {}
  ~File() {
    if (Handle != nullptr) sf_close(Handle);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  SF_INFO Info{};
  SF_VIRTUAL_IO Io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  MemoryBytes Memory;
  std::string Reason;  // why it could not be opened
  SNDFILE* Handle;
};

SoundFileReader::SoundFileReader(const std::string& path)
    : Sound(std::make_unique<File>(path)), Path(path) {
  Start();
}

SoundFileReader::SoundFileReader(std::span<const std::byte> bytes, const std::string& name)
    : Sound(std::make_unique<File>(bytes)), Path(name) {
  Start();
}

void SoundFileReader::Start() {
  if (Sound->Handle == nullptr) throw AnalysisError(Path + ": " + Sound->Reason);
  Rate = Sound->Info.samplerate;
  ChannelCount = Sound->Info.channels;
  // Integer samples are read as float divided by 32768 (libsndfile's default), so a 16-bit file's
  // samples come back to the same integers.
  sf_command(Sound->Handle, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  if (ChannelCount > 0) {
    std::vector<int> map(static_cast<std::size_t>(ChannelCount));
    if (sf_command(Sound->Handle, SFC_GET_CHANNEL_MAP_INFO, map.data(),
                   static_cast<int>(map.size() * sizeof(int))) == SF_TRUE) {
      std::transform(map.begin(), map.end(), std::back_inserter(Speakers), SpeakerOf);
    }
  }
}

SoundFileReader::~SoundFileReader() = default;

std::size_t SoundFileReader::ReadFrames(std::span<float> frames) {
  const std::size_t wanted = frames.size() / static_cast<std::size_t>(ChannelCount);
  const sf_count_t read =
      sf_readf_float(Sound->Handle, frames.data(), static_cast<sf_count_t>(wanted));
  if (read < 0 || (read == 0 && sf_error(Sound->Handle) != SF_ERR_NO_ERROR)) {
    throw AnalysisError(Path + ": " + sf_strerror(Sound->Handle));
  }
  return static_cast<std::size_t>(read);
}

}  // namespace ppm
