// Writes a test sound file for the file analysis, its tests and its speed measurement: segments
// of tones and silence, one after another, the same on every channel (each channel scaled by its
// own gain, a sine's phase its own where the segment gives one a channel, its noise its own where
// asked).
//
//   ppm-test-sound-file OUT [--rate HZ] [--channels N]
//                       [--format pcm16|float|flac|vorbis|wavex|caf] [--mask HEX] [--map NAMES]
//                       [--gains G1,G2,...] [--independent-noise] [--fade SECONDS] SEGMENT...
//     sine:HZ:DBFS:SECONDS[:PHASE]  a sine whose crest is at DBFS, sin(2 pi HZ t + PHASE degrees)
//                                   with t from the segment's start: PHASE 0 starts at a zero
//                                   crossing, 90 on the crest; PHASE may be a list, P1,P2,..., a
//                                   phase for each channel (0,90: B a copy of A shifted by a
//                                   quarter period; 0,180: B inverted), the last one given for the
//                                   channels after it
//     noise:DBFS:SECONDS            white noise whose peaks reach DBFS, the same on every run
//     silence:SECONDS
// --fade lets each tone and noise segment rise from silence and fall back to it over SECONDS (a
// raised cosine), so that its edges add no peaks of their own between the samples; without it a
// segment starts and stops at once. --independent-noise gives every channel a noise of its own,
// unrelated to the others', in place of the same noise on all. --format wavex writes a 16-bit
// WAVE_FORMAT_EXTENSIBLE file whose channel mask is --mask (hexadecimal, 0x60F for L R C LFE and
// the side pair; else libsndfile's own for the count); --format caf a 16-bit CAF file whose channel
// layout is --map, the loudspeakers in the channels' order (L,R,C,LFE,Ls,Rs: Ls and Rs the
// surround pair, Lss and Rss the side pair, Cs the centre surround). The default is 48 000 Hz, 2
// channels, 16-bit WAV, every gain 1, one noise, no fade. Samples are rounded to 16 bits
// here, x * 32768 with ties to even, so that the meter reads back exactly the integers written.

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Segment {
  enum class Kind { Sine, Noise, Silence } Type = Kind::Silence;
  double Hz = 0.0;
  double Amplitude = 0.0;  // the crest, 1.0 full scale
  double Seconds = 0.0;
  std::vector<double> PhasesRadians{0.0};  // channel by channel, the last for those after it
};

std::optional<double> Number(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (copy.empty() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

double Amplitude(double dbfs) { return std::pow(10.0, dbfs / 20.0); }

// Numbers separated by commas; nothing where one is no number.
std::optional<std::vector<double>> Numbers(std::string_view text) {
  std::vector<double> values;
  for (const std::string_view part : Split(text, ',')) {
    const std::optional<double> value = Number(part);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

std::optional<Segment> SegmentOf(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, ':');
  std::vector<double> values;
  // A sine's phase may be a list, one for each channel.
  std::vector<double> phases{0.0};
  for (std::size_t i = 1; i < parts.size(); ++i) {
    if (parts[0] == "sine" && i == 4) {
      const std::optional<std::vector<double>> list = Numbers(parts[i]);
      if (!list) return std::nullopt;
      phases = *list;
      values.push_back(0.0);
      continue;
    }
    const std::optional<double> value = Number(parts[i]);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  Segment segment;
  if (parts[0] == "sine" && (values.size() == 3 || values.size() == 4)) {
    segment.Type = Segment::Kind::Sine;
    segment.Hz = values[0];
    segment.Amplitude = Amplitude(values[1]);
    segment.Seconds = values[2];
    segment.PhasesRadians.clear();
    for (const double degrees : phases) {
      segment.PhasesRadians.push_back(degrees * std::numbers::pi / 180.0);
    }
  } else if (parts[0] == "noise" && values.size() == 2) {
    segment.Type = Segment::Kind::Noise;
    segment.Amplitude = Amplitude(values[0]);
    segment.Seconds = values[1];
  } else if (parts[0] == "silence" && values.size() == 1) {
    segment.Seconds = values[0];
  } else {
    return std::nullopt;
  }
  if (segment.Seconds < 0.0) return std::nullopt;
  return segment;
}

// A CAF channel map's loudspeakers by the names --map gives them; nothing for a name it does not
// know.
std::optional<std::vector<int>> ChannelMap(std::string_view text) {
  struct Named {
    std::string_view Name;
    int Position;
  };
  static constexpr Named Names[] = {
      {"L", SF_CHANNEL_MAP_LEFT},          {"R", SF_CHANNEL_MAP_RIGHT},
      {"C", SF_CHANNEL_MAP_CENTER},        {"LFE", SF_CHANNEL_MAP_LFE},
      {"Ls", SF_CHANNEL_MAP_REAR_LEFT},    {"Rs", SF_CHANNEL_MAP_REAR_RIGHT},
      {"Lss", SF_CHANNEL_MAP_SIDE_LEFT},   {"Rss", SF_CHANNEL_MAP_SIDE_RIGHT},
      {"Cs", SF_CHANNEL_MAP_REAR_CENTER},
  };
  std::vector<int> map;
  for (const std::string_view part : Split(text, ',')) {
    const auto named = std::find_if(std::begin(Names), std::end(Names),
                                    [part](const Named& n) { return n.Name == part; });
    if (named == std::end(Names)) return std::nullopt;
    map.push_back(named->Position);
  }
  return map;
}

// Writes mask into a WAVE_FORMAT_EXTENSIBLE file's fmt chunk, after the file is closed: libsndfile
// writes a mask of its own choosing. The mask lies 20 bytes into the chunk's data.
bool WriteChannelMask(const std::string& path, std::uint32_t mask) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  bool ok = false;
  std::array<unsigned char, 64> head{};
  if (std::fread(head.data(), 1, head.size(), file) == head.size() &&
      std::string_view(reinterpret_cast<const char*>(head.data()) + 12, 4) == "fmt " &&
      head[20] == 0xFE && head[21] == 0xFF) {
    const std::array<unsigned char, 4> bytes{
        static_cast<unsigned char>(mask), static_cast<unsigned char>(mask >> 8),
        static_cast<unsigned char>(mask >> 16), static_cast<unsigned char>(mask >> 24)};
    ok = std::fseek(file, 20 + 20, SEEK_SET) == 0 &&
         std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  return std::fclose(file) == 0 && ok;
}

int Usage() {
  std::fputs(
      "usage: ppm-test-sound-file OUT [--rate HZ] [--channels N] "
      "[--format pcm16|float|flac|vorbis|wavex|caf] [--mask HEX] [--map NAMES] "
      "[--gains G1,G2,...] [--independent-noise] "
      "[--fade SECONDS] SEGMENT...\n"
      "  SEGMENT: sine:HZ:DBFS:SECONDS[:PHASE[,PHASE...]] | noise:DBFS:SECONDS | silence:SECONDS\n",
      stderr);
  return 2;
}

std::int16_t Sixteen(double x) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(x * 32768.0), -32768.0, 32767.0));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2) return Usage();
  const std::string out = argv[1];
  int rate = 48000;
  int channels = 2;
  std::string format = "pcm16";
  std::vector<double> gains;
  bool independentNoise = false;
  double fadeSeconds = 0.0;
  std::optional<std::uint32_t> mask;
  std::vector<int> map;
  std::vector<Segment> segments;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--rate" && hasValue) {
      rate = std::atoi(argv[++i]);
    } else if (arg == "--channels" && hasValue) {
      channels = std::atoi(argv[++i]);
    } else if (arg == "--format" && hasValue) {
      format = argv[++i];
    } else if (arg == "--fade" && hasValue) {
      const std::optional<double> value = Number(argv[++i]);
      if (!value || *value < 0.0) return Usage();
      fadeSeconds = *value;
    } else if (arg == "--gains" && hasValue) {
      const std::optional<std::vector<double>> values = Numbers(argv[++i]);
      if (!values) return Usage();
      gains = *values;
    } else if (arg == "--mask" && hasValue) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 16);
      if (*end != '\0' || value > 0xFFFFFFFFUL) return Usage();
      mask = static_cast<std::uint32_t>(value);
    } else if (arg == "--map" && hasValue) {
      const std::optional<std::vector<int>> named = ChannelMap(argv[++i]);
      if (!named) return Usage();
      map = *named;
    } else if (arg == "--independent-noise") {
      independentNoise = true;
    } else if (const std::optional<Segment> segment = SegmentOf(arg)) {
      segments.push_back(*segment);
    } else {
      return Usage();
    }
  }
  if (rate <= 0 || channels <= 0) return Usage();
  if ((mask && format != "wavex") || (!map.empty() && format != "caf") ||
      (!map.empty() && map.size() != static_cast<std::size_t>(channels))) {
    return Usage();
  }
  gains.resize(static_cast<std::size_t>(channels), gains.empty() ? 1.0 : gains.back());

  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  bool shorts = true;
  if (format == "pcm16") {
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  } else if (format == "float") {
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    shorts = false;
  } else if (format == "flac") {
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  } else if (format == "wavex") {
    info.format = SF_FORMAT_WAVEX | SF_FORMAT_PCM_16;
  } else if (format == "caf") {
    info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
  } else if (format == "vorbis") {
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    shorts = false;
  } else {
    return Usage();
  }
  SNDFILE* file = sf_open(out.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "ppm-test-sound-file: %s: %s\n", out.c_str(), sf_strerror(nullptr));
    return 1;
  }
  if (!map.empty() &&
      sf_command(file, SFC_SET_CHANNEL_MAP_INFO, map.data(),
                 static_cast<int>(map.size() * sizeof(int))) != SF_TRUE) {
    std::fprintf(stderr, "ppm-test-sound-file: %s: the channel map was not taken\n", out.c_str());
    sf_close(file);
    return 1;
  }

  // The first channel's noise is the one every channel shares without --independent-noise, so
  // that a file written without it is the same as ever.
  std::vector<std::mt19937> noises;
  for (int c = 0; c < (independentNoise ? channels : 1); ++c) {
    noises.emplace_back(20240229u + static_cast<unsigned>(c));
  }
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  // Written a few thousand frames at a time: a speed measurement wants minutes of sound.
  constexpr std::size_t ChunkFrames = 4096;
  const auto width = static_cast<std::size_t>(channels);
  std::vector<short> shortChunk;
  std::vector<float> floatChunk;
  bool ok = true;
  const auto flush = [&] {
    const auto frames =
        static_cast<sf_count_t>((shorts ? shortChunk.size() : floatChunk.size()) / width);
    ok = ok && (shorts ? sf_writef_short(file, shortChunk.data(), frames)
                       : sf_writef_float(file, floatChunk.data(), frames)) == frames;
    shortChunk.clear();
    floatChunk.clear();
  };
  for (const Segment& segment : segments) {
    const auto frames = static_cast<long>(std::lround(segment.Seconds * rate));
    const double fadeFrames = fadeSeconds * rate;
    for (long n = 0; n < frames && ok; ++n) {
      const double edge = static_cast<double>(std::min(n, frames - 1 - n));
      const double fade =
          edge < fadeFrames ? 0.5 - 0.5 * std::cos(std::numbers::pi * edge / fadeFrames) : 1.0;
      double shared = 0.0;  // the noise every channel carries without --independent-noise
      if (segment.Type == Segment::Kind::Noise) shared = uniform(noises[0]);
      for (std::size_t c = 0; c < width; ++c) {
        double x = 0.0;
        if (segment.Type == Segment::Kind::Sine) {
          x = segment.Amplitude *
              std::sin(2.0 * std::numbers::pi * segment.Hz * static_cast<double>(n) /
                           static_cast<double>(rate) +
                       segment.PhasesRadians[std::min(c, segment.PhasesRadians.size() - 1)]);
        } else if (segment.Type == Segment::Kind::Noise) {
          x = segment.Amplitude * (independentNoise && c > 0 ? uniform(noises[c]) : shared);
        }
        x *= fade;
        shortChunk.push_back(Sixteen(gains[c] * x));
        floatChunk.push_back(static_cast<float>(gains[c] * x));
      }
      if (shortChunk.size() >= ChunkFrames * width) flush();
    }
  }
  flush();
  if (!ok) std::fprintf(stderr, "ppm-test-sound-file: %s: %s\n", out.c_str(), sf_strerror(file));
  if (sf_close(file) != 0) ok = false;
  if (ok && mask && !WriteChannelMask(out, *mask)) {
    std::fprintf(stderr, "ppm-test-sound-file: %s: cannot write the channel mask\n", out.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
