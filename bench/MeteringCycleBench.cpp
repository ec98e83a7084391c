// One whole metering cycle as the meter window runs it, 80 times a second: take back, the live
// calibration from the real dialog's field (colour, headroom caption), evaluation, release, lamps,
// needles drawn on the Qt canvas at meter size 600, the replacement queued. The device is a
// stand-in that hands buffers back at once, filled from a programme-like signal; the budget of a
// cycle is 12.5 ms.
//
// Beside the programme, a still signal: a steady tone whose every buffer is the same, so that the
// needles stand and quiet lamps are drawn dark again, the drawing the canvas may skip. Each runs
// plain, with the peak readouts beside the channel labels, and with the loudness strip below the
// label strip (its measurement of every buffer, its reading and drawing every eighth). The counter
// dials_drawn is the share of buffers in which anything above the label strip was drawn: with the
// still signal it stays near 0 with the readouts and the strip as without them, when their text
// leaves the needles' saving alone. Here every cache is warm: the whole program's cost of the
// strip, whose filters the rest of a real cycle leaves cold, is bench/whole-program.sh's to tell.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QRegion>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "app/Unit2.h"
#include "display/LoudnessStripLayout.h"
#include "display/SurfaceLayout.h"
#include "display/qt/QtMeterCanvas.h"
#include "meter/RunningMeter.h"

namespace {

using namespace ppm;

enum class Signal { Programme, Still };

// Holds the queued buffers and returns the oldest, filled with the next stretch of the signal.
class ProgrammeDevice final : public WaveInput {
 public:
  explicit ProgrammeDevice(Signal signal = Signal::Programme) {
    // 10 s of sound. Programme: tones whose level wanders, with the odd peak near full scale.
    // Still: 800 Hz and 1600 Hz at a steady level, ten and twenty periods to a buffer, so that
    // every buffer is the same.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jump(0.0, 1.0);
    const bool still = signal == Signal::Still;
    double level = still ? 0.5 : 0.2;
    const double toneA = still ? 800.0 : 440.0;
    const double toneB = still ? 1600.0 : 660.0;
    Samples.resize(static_cast<size_t>(48000 * 10 * 2));
    for (size_t frame = 0; frame < Samples.size() / 2; ++frame) {
      if (!still && frame % 2400 == 0) {
        level = std::clamp(level + (jump(random) - 0.5) * 0.2, 0.01, 0.95);
      }
      const double t = static_cast<double>(frame) / 48000.0;
      Samples[2 * frame] = static_cast<std::int16_t>(
          std::lround(32767.0 * level * std::sin(2 * std::numbers::pi * toneA * t)));
      Samples[2 * frame + 1] = static_cast<std::int16_t>(
          std::lround(32767.0 * level * 0.7 * std::sin(2 * std::numbers::pi * toneB * t)));
    }
  }

  std::unique_ptr<CaptureBuffer> ReturnNext() {
    std::unique_ptr<CaptureBuffer> buffer = std::move(Held.front());
    Held.pop_front();
    const size_t bytes = BufferBytes;
    if ((Position + bytes) > Samples.size() * 2) Position = 0;
    std::memcpy(buffer->Header.lpData, reinterpret_cast<const std::byte*>(Samples.data()) + Position,
                bytes);
    Position += bytes;
    return buffer;
  }

  WaveResult QueryFormat(const CaptureFormat&) override { return WaveOk; }
  WaveResult Open(const CaptureFormat&, DeliveryFunction) override { return WaveOk; }
  WaveResult PrepareHeader(CaptureBuffer&) override { return WaveOk; }
  WaveResult AddBuffer(std::unique_ptr<CaptureBuffer> buffer) override {
    Held.push_back(std::move(buffer));
    return WaveOk;
  }
  WaveResult Start() override { return WaveOk; }
  WaveResult UnprepareHeader(CaptureBuffer&) override { return WaveOk; }
  WaveResult Reset() override { return WaveOk; }
  WaveResult Close() override { return WaveOk; }
  void SetSilenceRest(double) override {}

 private:
  std::vector<std::int16_t> Samples;
  size_t Position = 0;
  std::deque<std::unique_ptr<CaptureBuffer>> Held;
};

class NoErrors final : public ErrorReporter {
 public:
  [[noreturn]] void ShowError(const std::string& text) override { throw std::runtime_error(text); }
};

// What the cycle draws besides the needles and the lamps. Everything: the peak readouts, the
// true-peak lamps, the loudness strip, the correlation meter and the goniometer, laid out as the
// window lays them out, each panel's text in its own font.
enum class Extra { None, PeakReadout, LoudnessStrip, Everything };

void MeteringCycle(benchmark::State& state, Signal signal, Extra extra) {
  MeterGeometry geometry;
  ScaleGeometry(geometry, 600);
  // The surface inside the window's 2-pixel border; with the strip, grown by it below the label
  // strip, as the meter window grows.
  const LoudnessStripPlan plan = PlanLoudnessStrip(geometry.MeterWidth);
  const std::int32_t stripTop = geometry.HeightFull - 4;
  std::int32_t surfaceHeight =
      extra == Extra::LoudnessStrip ? stripTop + plan.HeightPx : stripTop;
  std::int32_t surfaceWidth = geometry.MeterWidth - 4;
  ProgrammeDevice device(signal);
  NoErrors errors;
  QImage surface(1, 1, QImage::Format_RGB32);
  QtMeterCanvas canvas(surface);
  TForm2 dialog;  // the live calibration field, hidden as between openings
  Settings settings;
  settings.CalText = "-12";
  settings.MeterSize = 600;
  dialog.ResetCalibrationField(settings);

  RunningMeter meter(device, canvas, errors, [] {});
  meter.Scale(600);
  meter.AttachCalibrationField(dialog);
  const bool everything = extra == Extra::Everything;
  meter.SetPeakReadout(extra == Extra::PeakReadout || everything);
  if (everything) {
    meter.SetOverLamps(OverLamps::TruePeak);
    meter.SetLoudnessStrip(true);
    meter.SetCorrelationMeter(true);
    meter.SetGoniometer(true);
    SurfaceFacts facts;
    facts.Window = geometry;
    facts.BandHeights = meter.SurfaceBands(geometry.MeterWidth);
    const SurfacePlan surfacePlan = PlanSurface(facts);
    surfaceWidth = surfacePlan.SurfaceWidth;
    surfaceHeight = surfacePlan.SurfaceHeight;
    meter.LayOutSurface(surfacePlan);
  }
  surface = QImage(surfaceWidth, surfaceHeight, QImage::Format_RGB32);
  if (extra == Extra::LoudnessStrip) {
    meter.SetLoudnessStrip(true);
    meter.PlaceLoudnessStrip(LoudnessStripPlace{0, stripTop, surface.width(),
                                                stripTop + plan.HeightPx, plan.FontPoints,
                                                plan.Form});
  }
  meter.OpenCapture({});
  meter.PaintFace(geometry.MeterWidth, surfaceHeight + 4);
  // Past the first playing of the programme, when every figure and needle position it reaches
  // has been drawn once.
  if (everything) {
    for (int i = 0; i < 800; ++i) {
      meter.RunMeteringCycle(device.ReturnNext());
      canvas.TakeDrawnRegion();
    }
  }

  std::int64_t dialsDrawn = 0;
  for (auto _ : state) {
    meter.RunMeteringCycle(device.ReturnNext());
    const QRegion drawn = canvas.TakeDrawnRegion();
    if (!drawn.isEmpty() && drawn.boundingRect().top() < geometry.BevelBottom) ++dialsDrawn;
  }
  state.counters["dials_drawn"] =
      benchmark::Counter(static_cast<double>(dialsDrawn), benchmark::Counter::kAvgIterations);
}

void BM_MeteringCycle(benchmark::State& state) {
  MeteringCycle(state, Signal::Programme, Extra::None);
}
void BM_MeteringCycleReadout(benchmark::State& state) {
  MeteringCycle(state, Signal::Programme, Extra::PeakReadout);
}
void BM_MeteringCycleLoudness(benchmark::State& state) {
  MeteringCycle(state, Signal::Programme, Extra::LoudnessStrip);
}
void BM_MeteringCycleEverything(benchmark::State& state) {
  MeteringCycle(state, Signal::Programme, Extra::Everything);
}
void BM_MeteringCycleStill(benchmark::State& state) {
  MeteringCycle(state, Signal::Still, Extra::None);
}
void BM_MeteringCycleStillReadout(benchmark::State& state) {
  MeteringCycle(state, Signal::Still, Extra::PeakReadout);
}
void BM_MeteringCycleStillLoudness(benchmark::State& state) {
  MeteringCycle(state, Signal::Still, Extra::LoudnessStrip);
}
BENCHMARK(BM_MeteringCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleReadout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleLoudness)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleEverything)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleStillReadout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleStillLoudness)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
