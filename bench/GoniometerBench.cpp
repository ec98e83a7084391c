// The goniometer's share of one metering cycle on the real Qt canvas: a buffer's frames taken
// (every pair plotted), the panel's drawing (a picture every 40 ms of sound, the part that changed)
// and the region the window presents, per buffer, 80 times a second while it is shown. At meter
// sizes 462 (the design width) and 800, at the screen's scale and at twice it, with a wide stereo
// programme and with a mono sine; the per-buffer median and 99th percentile are reported as
// counters, since the buffers that draw cost many times those that do not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "core/FrameBlock.h"
#include "display/GoniometerPanel.h"
#include "display/MeterGeometry.h"
#include "display/SurfaceLayout.h"
#include "display/qt/QtMeterCanvas.h"
#include "tests/support/FrameEncoder.h"

namespace {

constexpr ppm::SampleRate Rate{48000};
constexpr double CalibrationDb = -18.0;
constexpr std::size_t Buffers = 800;  // 10 s of sound, played round

std::int16_t Sample(double value) {
  return static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L));
}

// Noise on A and B, correlated by a half and low-passed, near the calibration level: a programme's
// cloud that fills much of the square; or a 997 Hz sine on both channels at the calibration level,
// one upright line.
std::vector<ppm::FrameBlock> Programme(bool mono) {
  std::mt19937 random(462);
  std::normal_distribution<double> noise(0.0, 1.0);
  const double level = 32768.0 * std::pow(10.0, CalibrationDb / 20.0);
  double a = 0.0;
  double b = 0.0;
  std::size_t frame = 0;
  std::vector<ppm::FrameBlock> blocks;
  for (std::size_t n = 0; n < Buffers; ++n) {
    std::array<std::byte, ppm::BufferBytes> bytes{};
    for (std::size_t i = 0; i < static_cast<std::size_t>(ppm::FramesPerBuffer); ++i, ++frame) {
      if (mono) {
        const double wave =
            level * std::sin(2.0 * std::numbers::pi * 997.0 * static_cast<double>(frame) / 48000.0);
        ppm::test::PutFrame(bytes, i, Sample(wave), Sample(wave));
        continue;
      }
      const double common = noise(random);
      a += 0.2 * (common - a);
      b += 0.2 * (0.5 * common + 0.87 * noise(random) - b);
      ppm::test::PutFrame(bytes, i, Sample(1.2 * level * a), Sample(1.2 * level * b));
    }
    ppm::FrameBlock block(2, Rate);
    block.Decode16Bit(bytes);
    blocks.push_back(block);
  }
  return blocks;
}

// The surface of a meter of this width at this ratio, with the goniometer's band below the label
// strip, laid out and drawn once whole.
struct Surface {
  Surface(std::int32_t width, std::int32_t ratio) {
    ppm::ScaleGeometry(Window, width);
    Panel.SetShown(true);
    ppm::SurfaceFacts facts;
    facts.Window = Window;
    facts.Ratio = ratio;
    facts.BandHeights = {Panel.BandHeight(width)};
    Plan = ppm::PlanSurface(facts);
    Image = QImage(Plan.SurfaceWidth, Plan.SurfaceHeight, QImage::Format_RGB32);
    Image.fill(Qt::black);
    Panel.LayOut(Plan, &Plan.Bands.at(0));
  }
  ppm::MeterGeometry Window;
  ppm::SurfacePlan Plan;
  ppm::GoniometerPanel Panel;
  QImage Image;
  ppm::QtMeterCanvas Canvas{Image};
};

void TakeAndDraw(benchmark::State& state, bool mono) {
  const std::vector<ppm::FrameBlock> blocks = Programme(mono);
  Surface surface(static_cast<std::int32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
  std::vector<double> nanos;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    surface.Panel.Take(blocks[next], CalibrationDb);
    surface.Panel.Draw(surface.Canvas);
    surface.Canvas.EndBufferDrawing();
    benchmark::DoNotOptimize(surface.Canvas.TakeDrawnRegion());
    const auto end = std::chrono::steady_clock::now();
    nanos.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    next = (next + 1) % blocks.size();
  }
  std::sort(nanos.begin(), nanos.end());
  if (!nanos.empty()) {
    state.counters["median_ns"] = nanos[nanos.size() / 2];
    state.counters["p99_ns"] = nanos[nanos.size() * 99 / 100];
  }
  state.counters["square_px"] = surface.Panel.Picture().Side();
}

void BM_GoniometerProgramme(benchmark::State& state) { TakeAndDraw(state, false); }
void BM_GoniometerMonoSine(benchmark::State& state) { TakeAndDraw(state, true); }

// {meter width, device pixels per logical pixel}
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Args({ppm::DesignWidth, 1})->Args({800, 1})->Args({ppm::DesignWidth, 2})->Args({800, 2});
  benchmark->Iterations(8000)->Unit(benchmark::kNanosecond);
}
BENCHMARK(BM_GoniometerProgramme)->Apply(Sizes);
BENCHMARK(BM_GoniometerMonoSine)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
