#include "app/analysis/SoundFileHeader.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>

#include "app/analysis/SoundFileOpen.h"
#include "core/FigureText.h"

namespace ppm {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t LittleEndian32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A RIFF WAVE file's frames as its data chunk states them: the chunk's size over the fmt chunk's
// block alignment. Nothing for another format or a header that does not say.
std::optional<std::int64_t> WaveDataFrames(std::FILE* file) {
  std::array<unsigned char, 12> riff{};
  if (std::fread(riff.data(), 1, riff.size(), file) != riff.size()) return std::nullopt;
  if (std::memcmp(riff.data(), "RIFF", 4) != 0 || std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::uint32_t blockAlign = 0;
  // A file holds a handful of chunks before its data; a damaged one is not walked for ever.
  for (int chunk = 0; chunk < 64; ++chunk) {
    std::array<unsigned char, 8> head{};
    if (std::fread(head.data(), 1, head.size(), file) != head.size()) return std::nullopt;
    const std::uint32_t size = LittleEndian32(head.data() + 4);
    if (std::memcmp(head.data(), "data", 4) == 0) {
      if (blockAlign == 0) return std::nullopt;
      return static_cast<std::int64_t>(size / blockAlign);
    }
    if (std::memcmp(head.data(), "fmt ", 4) == 0 && size >= 16) {
      std::array<unsigned char, 16> format{};
      if (std::fread(format.data(), 1, format.size(), file) != format.size()) return std::nullopt;
      blockAlign = static_cast<std::uint32_t>(format[12]) | static_cast<std::uint32_t>(format[13])
                                                                  << 8;
      if (std::fseek(file, static_cast<long>(size - 16 + (size & 1)), SEEK_CUR) != 0) {
        return std::nullopt;
      }
      continue;
    }
    // Chunks are padded to an even length.
    if (std::fseek(file, static_cast<long>(size + (size & 1)), SEEK_CUR) != 0) return std::nullopt;
  }
  return std::nullopt;
}

std::string Seconds(std::int64_t frames, std::int32_t rate) {
  return UnsignedFigureText(static_cast<double>(frames) / static_cast<double>(rate), 3,
                            TerminalFigures) +
         " s";
}

}  // namespace

SoundFileHeader ReadSoundFileHeader(const std::string& path) {
  SoundFileHeader header;
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    header.Reason = std::error_code(errno, std::generic_category()).message();
    return header;
  }
  header.Readable = true;
  SF_INFO info{};
  SNDFILE* sound = OpenSoundFile(path, info, header.Reason);
  if (sound == nullptr) return header;
  sf_close(sound);
  header.Known = true;
  header.FramesPerSecond = info.samplerate;
  header.Channels = info.channels;
  // An MP3 file's length is libsndfile's estimate, which the frames read may fall short of.
  header.DeclaredFrames = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG ? 0 : info.frames;
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    if (const std::optional<std::int64_t> data = WaveDataFrames(file.get())) {
      header.DeclaredFrames = std::max<std::int64_t>(header.DeclaredFrames, *data);
    }
  }
  return header;
}

std::string TruncationText(const SoundFileHeader& header, std::int64_t read) {
  if (!header.Known || read >= header.DeclaredFrames || header.FramesPerSecond <= 0) return {};
  return "the file ends after " + std::to_string(read) + " frames (" +
         Seconds(read, header.FramesPerSecond) + ") of the " +
         std::to_string(header.DeclaredFrames) + " (" +
         Seconds(header.DeclaredFrames, header.FramesPerSecond) + ") its header states";
}

}  // namespace ppm
