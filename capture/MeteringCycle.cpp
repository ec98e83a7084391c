#include "capture/MeteringCycle.h"

#include <exception>
#include <span>

#include "core/BufferEvaluation.h"
#include "core/Calibration.h"
#include "display/NeedlePainter.h"

namespace ppm {
namespace {

// The live calibration from the dialog's field: the field's colour and the headroom caption
// follow the text on every buffer. A text that does not parse counts as 0 dBFS.
double ReadLiveCalibration(CalibrationField& field, std::string_view decimalSeparator) {
  field.SetColour(FieldColour::Normal);
  try {
    const CalibrationReading reading = ParseCalibration(field.Text(), decimalSeparator);
    if (reading.Ok) {
      field.SetHeadroomCaption(HeadroomText(reading.Value, decimalSeparator));
      return reading.Value;
    }
  } catch (const std::exception&) {
    // Reading the field or forming the caption failed: shown like a text that does not parse.
  }
  field.SetColour(FieldColour::Red);
  return 0.0;
}

void DrawLampAction(MeteringContext& context, std::int32_t x, LampAction action) {
  if (action == LampAction::Unchanged) return;
  DrawLamp(context.Canvas, context.Geometry, x, action == LampAction::Lit);
}

}  // namespace

void MMWimData(MeteringContext& context, std::unique_ptr<CaptureBuffer> buffer) {
  TakeBackBuffer(context.Capture, *buffer, context.Errors);

  const double calibration = ReadLiveCalibration(context.Field, context.DecimalSeparator);
  const CalibrationDivisor divisor = ComputeCalibrationDivisor(calibration);

  const BufferLevels levels =
      EvaluateBuffer(std::span<const std::byte, BufferBytes>(buffer->Block.get(), BufferBytes),
                     context.MSMode, context.Msix);

  // Released before anything is drawn or a replacement allocated: never more than three
  // capture buffers exist.
  ReleaseBuffer(std::move(buffer));

  const LampActions lamps = UpdateOverIndicator(context.Hold, levels.LastA, levels.LastB);
  DrawLampAction(context, context.Geometry.LampAX, lamps.Left);
  DrawLampAction(context, context.Geometry.LampBX, lamps.Right);

  UpdateNeedles(context.Needles, context.Table, levels.PeakA, levels.PeakB, divisor);
  context.Canvas.SetPenStyle(PenStyle::Solid);
  DrawNeedles(context.Canvas, context.Geometry, context.Tips, ScaleDegrees(context.Needles.NeedleA),
              ScaleDegrees(context.Needles.NeedleB));

  // The replacement goes to the device only after the drawing, so that during a cycle the device
  // fills the two buffers it still holds.
  if (!context.Capture.Closing) {
    QueueBuffer(context.Capture, context.Errors, CyclePrepareFailureText, CycleAddFailureText);
  }

  if (CloseIfDrained(context.Capture)) context.RequestClose();
}

}  // namespace ppm
