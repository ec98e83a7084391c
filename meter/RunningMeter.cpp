#include "meter/RunningMeter.h"

#include <span>

#include "core/Calibration.h"
#include "core/SampleRate.h"
#include "display/NeedlePainter.h"
#include "meter/LiveCalibration.h"

namespace ppm {

namespace {

// The rate the capture records at, by which the detectors count time.
constexpr SampleRate CaptureRate{static_cast<std::int32_t>(MeterCaptureFormat.nSamplesPerSec)};

void DrawLampAction(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t x,
                    LampAction action) {
  if (action == LampAction::Unchanged) return;
  DrawLamp(canvas, geometry, x, action == LampAction::Lit);
}

}  // namespace

RunningMeter::RunningMeter(WaveInput& device, MeterCanvas& canvas, ErrorReporter& errors,
                           std::function<void()> requestClose)
    : Device(device),
      Canvas(canvas),
      Errors(errors),
      RequestClose(std::move(requestClose)),
      Levels(CaptureRate, Table, Ballistics::Classic) {}

void RunningMeter::Scale(std::int32_t meterSize) {
  ScaleGeometry(Layout, meterSize);
  NeedlePositions = NeedleState{0, 0};
  Levels.Reset();
}

void RunningMeter::AttachCalibrationField(CalibrationField& field) { Field = &field; }

void RunningMeter::OpenCapture(DeliveryFunction deliver) {
  ppm::OpenCapture(CaptureStatus, Device, std::move(deliver), Errors);
}

void RunningMeter::RunMeteringCycle(std::unique_ptr<CaptureBuffer> buffer) {
  TakeBackBuffer(CaptureStatus, *buffer, Errors);

  const CalibrationDivisor divisor = Calibration.Read(*Field, DecimalSeparator);

  const DialReading reading =
      Levels
          .Process(std::span<const std::byte, BufferBytes>(buffer->Block.get(), BufferBytes),
                   DialShows, divisor)
          .Dials;

  // Released before anything is drawn or a replacement allocated: never more than three
  // capture buffers exist.
  ReleaseBuffer(std::move(buffer));

  const LampActions lamps = UpdateOverIndicator(Hold, reading.LampLevelA, reading.LampLevelB);
  DrawLampAction(Canvas, Layout, Layout.LampAX, lamps.Left);
  DrawLampAction(Canvas, Layout, Layout.LampBX, lamps.Right);

  NeedlePositions = reading.Needles;
  Canvas.SetPenStyle(PenStyle::Solid);
  DrawNeedles(Canvas, Layout, Tips, ScaleDegrees(NeedlePositions.NeedleA),
              ScaleDegrees(NeedlePositions.NeedleB));
  // A buffer that repeats the last may cost no drawing; anything else the cycle draws keeps that
  // only outside the needles' clip (MeterCanvas.h).
  Canvas.EndBufferDrawing();

  // The replacement goes to the device only after the drawing, so that during a cycle the device
  // fills the two buffers it still holds.
  if (!CaptureStatus.Closing) {
    QueueBuffer(CaptureStatus, Errors, CyclePrepareFailureText, CycleAddFailureText);
  }

  if (CloseIfDrained(CaptureStatus)) RequestClose();
}

void RunningMeter::PaintFace(std::int32_t windowWidth, std::int32_t windowHeight) {
  ppm::PaintFace(Canvas, Layout, Tips, Table, windowWidth, windowHeight);
}

void RunningMeter::RedrawAfterDialog() { RedrawNumeralsAndBevel(Canvas, Layout); }

bool RunningMeter::CloseQuery() { return CaptureCloseQuery(CaptureStatus); }

}  // namespace ppm
