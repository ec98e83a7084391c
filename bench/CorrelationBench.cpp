// The stereo correlation's share of the live meter's work: one capture buffer (600 frames at
// 48 kHz, 80 a second) measured, as the metering cycle measures it while the correlation is
// wanted, in programme and in long silence. The silent buffer is timed 216 s into the silence,
// again and again from the same state: averages left to decay on their own would lie in the
// denormal range there (1e-308 to 5e-324, from some 213 s to 223 s after the sound at the 300 ms
// time constant), where every operation on them is many times slower.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

#include "core/FrameBlock.h"
#include "meter/levels/StereoCorrelation.h"
#include "tests/support/FrameEncoder.h"

namespace {

using Buffer = std::array<std::byte, ppm::BufferBytes>;
constexpr ppm::SampleRate Rate{48000};

// Two seconds of programme: a sine against its copy shifted by 90 degrees, then two independent
// noises, a buffer at a time.
std::vector<ppm::FrameBlock> Programme() {
  std::mt19937 noise(7u);
  std::uniform_real_distribution<double> uniform(-8000.0, 8000.0);
  std::vector<ppm::FrameBlock> blocks;
  for (int n = 0; n < 160; ++n) {
    Buffer bytes{};
    for (std::size_t k = 0; k < ppm::FramesPerBuffer; ++k) {
      const double t =
          static_cast<double>(n * ppm::FramesPerBuffer + static_cast<int>(k)) / 48000.0;
      const double phase = 2.0 * std::numbers::pi * 1000.0 * t;
      const bool tone = n < 80;
      const auto a = static_cast<std::int16_t>(tone ? 8000.0 * std::sin(phase) : uniform(noise));
      const auto b = static_cast<std::int16_t>(tone ? 8000.0 * std::cos(phase) : uniform(noise));
      ppm::test::PutFrame(bytes, k, a, b);
    }
    blocks.push_back(ppm::CaptureBlock(bytes, Rate));
  }
  return blocks;
}

void ProgrammeBuffer(benchmark::State& state) {
  const std::vector<ppm::FrameBlock> blocks = Programme();
  ppm::StereoCorrelation correlation(Rate);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(correlation.Process(blocks[next]));
    next = (next + 1) % blocks.size();
  }
}
BENCHMARK(ProgrammeBuffer);

void SilentBufferLongAfterTheSound(benchmark::State& state) {
  const std::vector<ppm::FrameBlock> blocks = Programme();
  ppm::StereoCorrelation before(Rate);
  for (const ppm::FrameBlock& block : blocks) before.Process(block);
  const ppm::FrameBlock silence = ppm::CaptureBlock(Buffer{}, Rate);
  for (int n = 0; n < 216 * 80; ++n) before.Process(silence);
  for (auto _ : state) {
    ppm::StereoCorrelation correlation = before;
    benchmark::DoNotOptimize(correlation.Process(silence));
  }
}
BENCHMARK(SilentBufferLongAfterTheSound);

}  // namespace
