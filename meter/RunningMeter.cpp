#include "meter/RunningMeter.h"

#include <span>

#include "core/BufferEvaluation.h"
#include "core/Calibration.h"
#include "display/NeedlePainter.h"
#include "meter/LiveCalibration.h"

namespace ppm {

namespace {

void DrawLampAction(MeterCanvas& canvas, const MeterGeometry& geometry, std::int32_t x,
                    LampAction action) {
  if (action == LampAction::Unchanged) return;
  DrawLamp(canvas, geometry, x, action == LampAction::Lit);
}

}  // namespace

RunningMeter::RunningMeter(WaveInput& device, MeterCanvas& canvas, ErrorReporter& errors,
                           std::function<void()> requestClose)
    : Device(device), Canvas(canvas), Errors(errors), RequestClose(std::move(requestClose)) {}

void RunningMeter::Scale(std::int32_t meterSize) {
  ScaleGeometry(Layout, meterSize);
  NeedlePositions = NeedleState{0, 0};
}

void RunningMeter::AttachCalibrationField(CalibrationField& field) { Field = &field; }

void RunningMeter::OpenCapture(DeliveryFunction deliver) {
  ppm::OpenCapture(CaptureStatus, Device, std::move(deliver), Errors);
}

void RunningMeter::RunMeteringCycle(std::unique_ptr<CaptureBuffer> buffer) {
  TakeBackBuffer(CaptureStatus, *buffer, Errors);

  const CalibrationDivisor divisor = Calibration.Read(*Field, DecimalSeparator);

  const BufferLevels levels = EvaluateBuffer(
      std::span<const std::byte, BufferBytes>(buffer->Block.get(), BufferBytes), DialShows);

  // Released before anything is drawn or a replacement allocated: never more than three
  // capture buffers exist.
  ReleaseBuffer(std::move(buffer));

  const LampActions lamps = UpdateOverIndicator(Hold, levels.LastA, levels.LastB);
  DrawLampAction(Canvas, Layout, Layout.LampAX, lamps.Left);
  DrawLampAction(Canvas, Layout, Layout.LampBX, lamps.Right);

  UpdateNeedles(NeedlePositions, Table, levels.PeakA, levels.PeakB, divisor);
  Canvas.SetPenStyle(PenStyle::Solid);
  DrawNeedles(Canvas, Layout, Tips, ScaleDegrees(NeedlePositions.NeedleA),
              ScaleDegrees(NeedlePositions.NeedleB));
  // Whatever else the cycle draws goes before this, outside the needles' clip (MeterCanvas).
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
