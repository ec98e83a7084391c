// One whole metering cycle as the meter window runs it, 80 times a second: take back, the live
// calibration from the real dialog's field (colour, headroom caption), evaluation, release, lamps,
// needles drawn on the Qt canvas at meter size 600, the replacement queued. The device is a
// stand-in that hands buffers back at once, filled from a programme-like signal; the budget of a
// cycle is 12.5 ms.
//
// Beside the programme, a still signal: a steady tone whose every buffer is the same, so that the
// needles stand and quiet lamps are drawn dark again, the drawing the canvas may skip. Each runs
// with and without a readout, a text drawn every buffer in the label strip as a peak readout would
// be. The counter dials_drawn is the share of buffers in which anything above the label strip was
// drawn: with the still signal it stays near 0 with the readout as without it, when the readout
// leaves the needles' saving alone.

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
#include <string>
#include <vector>

#include "app/Unit2.h"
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

 private:
  std::vector<std::int16_t> Samples;
  size_t Position = 0;
  std::deque<std::unique_ptr<CaptureBuffer>> Held;
};

class NoErrors final : public ErrorReporter {
 public:
  [[noreturn]] void ShowError(const std::string& text) override { throw std::runtime_error(text); }
};

// A peak readout as the cycle would draw it after the needles: a text in the label strip.
void DrawReadout(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t position) {
  canvas.SetFontName("arial");
  canvas.SetFontSize(10);
  canvas.SetFontColor(0xFFFFFF);
  canvas.SetBrushColor(0x000000);
  canvas.TextOut(geometry.PivotAX, geometry.BevelBottom + 4,
                 std::to_string(position - 256) + " dB");
}

void MeteringCycle(benchmark::State& state, Signal signal, bool readout) {
  MeterGeometry geometry;
  ScaleGeometry(geometry, 600);
  QImage surface(geometry.MeterWidth - 4, geometry.HeightFull - 4, QImage::Format_RGB32);
  QtMeterCanvas canvas(surface);
  TForm2 dialog;  // the live calibration field, hidden as between openings
  Settings settings;
  settings.CalText = "-12";
  settings.MeterSize = 600;
  dialog.ResetCalibrationField(settings);

  ProgrammeDevice device(signal);
  NoErrors errors;
  RunningMeter meter(device, canvas, errors, [] {});
  meter.Scale(600);
  meter.AttachCalibrationField(dialog);
  meter.OpenCapture({});
  meter.PaintFace(geometry.MeterWidth, geometry.HeightFull);

  std::int64_t dialsDrawn = 0;
  for (auto _ : state) {
    meter.RunMeteringCycle(device.ReturnNext());
    if (readout) DrawReadout(canvas, geometry, meter.Needles().NeedleA);
    const QRegion drawn = canvas.TakeDrawnRegion();
    if (!drawn.isEmpty() && drawn.boundingRect().top() < geometry.BevelBottom) ++dialsDrawn;
  }
  state.counters["dials_drawn"] =
      benchmark::Counter(static_cast<double>(dialsDrawn), benchmark::Counter::kAvgIterations);
}

void BM_MeteringCycle(benchmark::State& state) { MeteringCycle(state, Signal::Programme, false); }
void BM_MeteringCycleReadout(benchmark::State& state) {
  MeteringCycle(state, Signal::Programme, true);
}
void BM_MeteringCycleStill(benchmark::State& state) { MeteringCycle(state, Signal::Still, false); }
void BM_MeteringCycleStillReadout(benchmark::State& state) {
  MeteringCycle(state, Signal::Still, true);
}
BENCHMARK(BM_MeteringCycle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleReadout)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeteringCycleStillReadout)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
