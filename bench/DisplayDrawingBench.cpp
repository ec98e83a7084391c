// The display's share of one metering cycle on the real Qt canvas at meter size 600: two lamps,
// then the needle drawing (clip, two erase lines, eighteen ticks, two needles), then the region
// the window presents. It runs 80 times a second on the user-interface thread; the budget is 30
// microseconds a buffer. A run starts from an empty shape cache, so the first drawing of every
// needle position is part of the figures (the Warm run draws the programme once untimed first);
// the per-buffer median and 99th percentile are reported as counters. One full repaint of the face is measured beside it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdint>
#include <random>
#include <vector>

#include <QGuiApplication>
#include <QImage>

#include "display/qt/QtMeterCanvas.h"
#include "core/ScaleTable.h"
#include "display/FacePainter.h"
#include "display/NeedlePainter.h"

namespace {

using ppm::QtMeterCanvas;

constexpr std::int32_t MeterSize = 600;

struct Meter {
  explicit Meter(QtMeterCanvas::Drawing drawing)
      : Geometry(Scaled()),
        Image(Geometry.MeterWidth - 4, Geometry.HeightFull - 4, QImage::Format_RGB32),
        Canvas(Image, drawing) {
    Image.fill(Qt::black);
  }
  static ppm::MeterGeometry Scaled() {
    ppm::MeterGeometry geometry;
    ppm::ScaleGeometry(geometry, MeterSize);
    return geometry;
  }
  void Paint() {
    ppm::PaintFace(Canvas, Geometry, Tips, Table, Geometry.MeterWidth, Geometry.HeightFull);
  }

  ppm::MeterGeometry Geometry;
  QImage Image;
  QtMeterCanvas Canvas;
  ppm::NeedleTips Tips;
  ppm::ScaleTable Table;
};

// Needle positions and lamp actions of programme material: a level that wanders with sudden
// peaks, needles that rise at once and fall one position a buffer, lamps mostly dark.
struct Cycle {
  std::int32_t NeedleA, NeedleB;
  int LampA, LampB;  // 0 dark, 1 lit, 2 unchanged
};

std::vector<Cycle> Programme(std::size_t count) {
  std::mt19937 random(600);
  std::normal_distribution<double> wander(0.0, 6.0);
  std::uniform_int_distribution<int> percent(0, 99);
  double level = 150.0;
  std::int32_t needleA = 0;
  std::int32_t needleB = 0;
  std::vector<Cycle> cycles;
  for (std::size_t i = 0; i < count; ++i) {
    level = std::clamp(level + wander(random), 40.0, 250.0);
    const auto peakA = static_cast<std::int32_t>(level + wander(random));
    const auto peakB = static_cast<std::int32_t>(level + wander(random));
    needleA = std::clamp(std::max(needleA - 1, peakA), 1, 255);
    needleB = std::clamp(std::max(needleB - 1, peakB), 1, 255);
    const int lamp = percent(random);
    const int action = lamp < 3 ? 1 : (lamp < 80 ? 0 : 2);
    cycles.push_back(Cycle{needleA, needleB, action, action});
  }
  return cycles;
}

void DrawCycle(Meter& meter, const Cycle& cycle) {
  if (cycle.LampA != 2) {
    ppm::DrawLamp(meter.Canvas, meter.Geometry, meter.Geometry.LampAX, cycle.LampA == 1);
  }
  if (cycle.LampB != 2) {
    ppm::DrawLamp(meter.Canvas, meter.Geometry, meter.Geometry.LampBX, cycle.LampB == 1);
  }
  meter.Canvas.SetPenStyle(ppm::PenStyle::Solid);
  ppm::DrawNeedles(meter.Canvas, meter.Geometry, meter.Tips, ppm::ScaleDegrees(cycle.NeedleA),
                   ppm::ScaleDegrees(cycle.NeedleB));
  meter.Canvas.EndBufferDrawing();
  benchmark::DoNotOptimize(meter.Canvas.TakeDrawnRegion());
}

// warm: the programme is drawn once before the timing, so that only remembered shapes are drawn.
void BufferDrawing(benchmark::State& state, QtMeterCanvas::Drawing drawing, bool warm = false) {
  const std::vector<Cycle> cycles = Programme(16000);  // 200 s of sound
  std::vector<double> micros;
  micros.reserve(cycles.size() * 4);
  std::size_t next = 0;
  auto meter = std::make_unique<Meter>(drawing);
  meter->Paint();
  if (warm) {
    for (const Cycle& cycle : cycles) DrawCycle(*meter, cycle);
  }
  for (auto _ : state) {
    if (next == cycles.size()) {
      // A new run from an empty cache, so that every run pays for its first drawings.
      state.PauseTiming();
      if (!warm) meter = std::make_unique<Meter>(drawing);
      meter->Paint();
      next = 0;
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    DrawCycle(*meter, cycles[next++]);
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
  }
}

void BM_BufferDrawingCached(benchmark::State& state) {
  BufferDrawing(state, QtMeterCanvas::Drawing::Cached);
}
void BM_BufferDrawingCachedWarm(benchmark::State& state) {
  BufferDrawing(state, QtMeterCanvas::Drawing::Cached, true);
}
void BM_BufferDrawingPlain(benchmark::State& state) {
  BufferDrawing(state, QtMeterCanvas::Drawing::Plain);
}
// 16000 buffers: one whole programme from an empty cache.
BENCHMARK(BM_BufferDrawingCached)->Iterations(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferDrawingCachedWarm)->Iterations(16000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BufferDrawingPlain)->Iterations(16000)->Unit(benchmark::kMicrosecond);

void BM_PaintFace(benchmark::State& state) {
  Meter meter(QtMeterCanvas::Drawing::Cached);
  for (auto _ : state) {
    meter.Paint();
    benchmark::DoNotOptimize(meter.Canvas.TakeDrawnRegion());
  }
}
BENCHMARK(BM_PaintFace)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Fonts need the GUI application; no window is shown.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
