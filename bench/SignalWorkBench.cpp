// The dials' signal work of one metering cycle, at 80 buffers a second: the dial matrix under
// each law, and the dial levels with the true peak measured (the lamps on true peak, the
// readouts), in programme, in a full-scale tone near a quarter of the rate (every point between
// the samples near the peak) and in digital silence; and the loudness strip's buffer in silence.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <span>
#include <vector>

#include "core/DialMatrix.h"
#include "core/FrameBlock.h"
#include "core/ScaleTable.h"
#include "meter/levels/DialLevels.h"
#include "meter/levels/ProgrammeLoudness.h"
#include "tests/support/FrameEncoder.h"

namespace {

using Block = std::array<std::byte, ppm::BufferBytes>;

enum class Sound { Programme, QuarterRateTone, Silence };

std::int16_t Sample(double value) {
  return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, std::nearbyint(value))));
}

// Two seconds of each sound: the programme is low-passed noise under a swelling envelope whose
// peaks light the lamps; the tone is 11 987 Hz at full scale in both channels, B a little late.
std::vector<Block> Buffers(Sound sound) {
  constexpr int BufferCount = 160;
  std::mt19937 random(20270104);
  std::normal_distribution<double> noise(0.0, 1.0);
  std::vector<Block> blocks(BufferCount);
  double lowA = 0.0;
  double lowB = 0.0;
  for (int n = 0; n < BufferCount; ++n) {
    const double envelope = 2000.0 + 14000.0 * (0.5 + 0.5 * std::sin(n * 0.13)) *
                                         (0.6 + 0.4 * std::sin(n * 0.031 + 1.0));
    for (int k = 0; k < ppm::FramesPerBuffer; ++k) {
      const double t = static_cast<double>(n * ppm::FramesPerBuffer + k) / 48000.0;
      std::int16_t a = 0;
      std::int16_t b = 0;
      if (sound == Sound::Programme) {
        const double common = noise(random);
        lowA += 0.25 * ((common + 0.5 * noise(random)) - lowA);
        lowB += 0.25 * ((common + 0.5 * noise(random)) - lowB);
        a = Sample(envelope * 2.2 * lowA);
        b = Sample(envelope * 2.2 * lowB);
      } else if (sound == Sound::QuarterRateTone) {
        a = Sample(32767.0 * std::sin(2.0 * std::numbers::pi * 11987.0 * t));
        b = Sample(32767.0 * std::sin(2.0 * std::numbers::pi * 11987.0 * t - 0.4));
      }
      ppm::test::PutFrame(blocks[static_cast<std::size_t>(n)], static_cast<std::size_t>(k), a, b);
    }
  }
  return blocks;
}

constexpr ppm::DialMode Modes[] = {ppm::DialMode::AB, ppm::DialMode::MSMinus6,
                                   ppm::DialMode::MSMinus3};

void DialMatrix(benchmark::State& state) {
  const std::vector<Block> blocks = Buffers(Sound::Programme);
  ppm::FrameBlock frames(2, ppm::SampleRate{48000});
  frames.Decode16Bit(blocks[3]);
  ppm::DialBlock dials;
  const ppm::DialMode mode = Modes[state.range(0)];
  for (auto _ : state) {
    ppm::MatrixDials(frames, mode, dials);
    benchmark::DoNotOptimize(dials);
    benchmark::ClobberMemory();
  }
}

// sound as Sound, law as Modes: the dial levels with the lamps on true peak.
void DialLevelsTruePeak(benchmark::State& state) {
  const std::vector<Block> blocks = Buffers(static_cast<Sound>(state.range(0)));
  ppm::ScaleTable table;
  ppm::BuildScaleTable(table);
  ppm::DialLevels levels(ppm::SampleRate{48000}, table, ppm::Ballistics::Classic);
  levels.SetOverLamps(ppm::OverLamps::TruePeak);
  ppm::FrameBlock frames(2, ppm::SampleRate{48000});
  const ppm::DialMode mode = Modes[state.range(1)];
  std::size_t next = 0;
  for (auto _ : state) {
    frames.Decode16Bit(blocks[next]);
    const ppm::DialLevelsReading reading = levels.Process(frames, mode, 13);
    benchmark::DoNotOptimize(reading);
    next = next + 1 == blocks.size() ? 0 : next + 1;
  }
}

// sound as Sound: the true peak alone, as the loudness strip feeds it (1.0 for 32768).
void TruePeakAdd(benchmark::State& state) {
  const std::vector<Block> blocks = Buffers(static_cast<Sound>(state.range(0)));
  std::vector<std::vector<float>> floats;
  ppm::FrameBlock frames(2, ppm::SampleRate{48000});
  for (const Block& block : blocks) {
    frames.Decode16Bit(block);
    std::vector<float>& f = floats.emplace_back();
    for (int k = 0; k < frames.Frames(); ++k) {
      f.push_back(static_cast<float>(frames.Channel(0)[static_cast<std::size_t>(k)]) / 32768.0F);
      f.push_back(static_cast<float>(frames.Channel(1)[static_cast<std::size_t>(k)]) / 32768.0F);
    }
  }
  ppm::TruePeak peaks(ppm::SampleRate{48000});
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(peaks.Add(floats[next]));
    next = next + 1 == floats.size() ? 0 : next + 1;
  }
}

// sound as Sound: the loudness strip's share of a buffer.
void LoudnessAddBlock(benchmark::State& state) {
  const std::vector<Block> blocks = Buffers(static_cast<Sound>(state.range(0)));
  ppm::ProgrammeLoudness loudness(ppm::SampleRate{48000}, ppm::LoudnessHistory::Histogram);
  ppm::FrameBlock frames(2, ppm::SampleRate{48000});
  std::size_t next = 0;
  for (auto _ : state) {
    frames.Decode16Bit(blocks[next]);
    loudness.AddBlock(frames);
    next = next + 1 == blocks.size() ? 0 : next + 1;
  }
}

// sound 0 programme, 1 full-scale tone near a quarter of the rate, 2 silence; law 0 A/B,
// 1 M-S at -6 dB, 2 M-S at -3 dB.
BENCHMARK(DialMatrix)->ArgName("law")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(DialLevelsTruePeak)->ArgNames({"sound", "law"})->ArgsProduct({{0, 1, 2}, {0, 2}});
BENCHMARK(TruePeakAdd)->ArgName("sound")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(LoudnessAddBlock)->ArgName("sound")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
