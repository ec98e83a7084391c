#include "meter/RunningMeter.h"

#include <algorithm>
#include <span>

#include "core/Calibration.h"
#include "core/SampleRate.h"
#include "display/PeakReadoutPainter.h"
#include "meter/LiveCalibration.h"

namespace ppm {

namespace {

// The rate the capture records at, by which the detectors count time.
constexpr SampleRate CaptureRate{static_cast<std::int32_t>(MeterCaptureFormat.nSamplesPerSec)};

}  // namespace

RunningMeter::RunningMeter(WaveInput& device, MeterCanvas& canvas, ErrorReporter& errors,
                           std::function<void()> requestClose)
    : Device(device),
      Canvas(canvas),
      Errors(errors),
      RequestClose(std::move(requestClose)),
      Levels(CaptureRate, Table, Ballistics::Classic),
      Block(2, CaptureRate) {
  Panels.Readouts.OnClick([this] { ResetPeakReadout(); });
  Panels.Loudness.OnClick([this] { ResetLoudness(); });
  Panels.Correlation.OnClick([this] { ResetCorrelation(); });
}

void RunningMeter::Scale(std::int32_t meterSize) {
  ScaleGeometry(Layout, meterSize);
  Panels.SetLabelStripFoot(Layout.HeightFull);
  Panels.Dials.Rest();
  Levels.Reset();
}

void RunningMeter::AttachCalibrationField(CalibrationField& field) { Field = &field; }

void RunningMeter::OpenCapture(DeliveryFunction deliver) {
  TellSilenceRest();
  ppm::OpenCapture(CaptureStatus, Device, std::move(deliver), Errors);
}

bool RunningMeter::SetBallistics(Ballistics ballistics) {
  Levels.SetBallistics(ballistics);
  TellSilenceRest();
  return Panels.Dials.SetFace(FaceOf(MeterKindOf(ballistics)));
}

void RunningMeter::TellSilenceRest() {
  double seconds = std::max(Levels.SecondsToRest(), LongestLampHoldSeconds);
  if (Loudness) seconds = std::max(seconds, LoudnessStrip::SecondsToSettle);
  if (Correlator) seconds = std::max(seconds, StereoCorrelation::SecondsToSettle());
  if (Panels.Goniometer.Shown()) seconds = std::max(seconds, GoniometerPanel::SecondsToFade);
  Device.SetSilenceRest(seconds);
}

void RunningMeter::RunMeteringCycle(std::unique_ptr<CaptureBuffer> buffer) {
  TakeBackBuffer(CaptureStatus, *buffer, Errors);

  const CalibrationDivisor divisor = Calibration.Read(*Field, DecimalSeparator);

  Block.Decode16Bit(std::span<const std::byte, BufferBytes>(buffer->Block.get(), BufferBytes));
  const DialLevelsReading levels = Levels.Process(Block, DialShows, divisor);
  const DialReading& reading = levels.Dials;
  // The loudness and the correlation of the channels as recorded, whatever the dials show. A
  // buffer handed back after a close request holds sound only as far as the device got, and
  // beyond that whatever its block held before: the strip, which would keep it in its integrated
  // value and its peak, and the correlation, which would keep it in its lowest, take none.
  const bool loudnessRead =
      Loudness && !CaptureStatus.Closing &&
      Loudness->AddBlock(Block);
  if (Correlator && !CaptureStatus.Closing) {
    CorrelationNow = Correlator->Process(Block);
    HoldLowest(CorrelationLowest, CorrelationNow);
  }

  // Released before anything is drawn or a replacement allocated: never more than three
  // capture buffers exist.
  ReleaseBuffer(std::move(buffer));

  Panels.Dials.Show(UpdateOverIndicator(Hold, reading.LampLevelA, reading.LampLevelB), reading,
                    Calibration.LevelDb());

  if (ReadoutShown) {
    const bool truePeak = Levels.CurrentOverLamps() == OverLamps::TruePeak;
    if (Peaks.Take(truePeak ? levels.TruePeakA : levels.SamplePeakA,
                   truePeak ? levels.TruePeakB : levels.SamplePeakB)) {
      FeedReadouts();
    }
  }
  if (loudnessRead) Panels.Loudness.FiguresChanged();
  if (Correlator) {
    Panels.Correlation.SetFigures(CorrelationNow.Figure, CorrelationLowest,
                                  BufferSeconds(CaptureRate));
  }
  // The channels as recorded; not the drain's buffers, which hold sound only as far as the device
  // got and an older block's beyond.
  if (Panels.Goniometer.Shown() && !CaptureStatus.Closing) {
    Panels.Goniometer.Take(Block, Calibration.LevelDb());
  }
  // The lamps and the needles, then the panels beside them, outside the needles' clip: the
  // saving below stays.
  Panels.Draw(Canvas);
  if (loudnessRead && LoudnessWatcher) LoudnessWatcher();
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
  Panels.Dials.PaintFace(Canvas, windowWidth, windowHeight);
  // The face covered the panels' areas too.
  FeedReadouts();
  Panels.DrawAnew(Canvas);
}

void RunningMeter::RedrawAfterDialog() {
  // The numerals and the bevel first; the frame may reach into the strip where the label strip is hidden at the smallest sizes.
  FeedReadouts();
  Panels.Redraw(Canvas);
}

void RunningMeter::SetDialMode(DialMode mode) {
  if (mode == DialShows) return;
  DialShows = mode;
  Peaks.Reset();
  FeedReadouts();
}

void RunningMeter::SetOverLamps(OverLamps source) {
  if (source == Levels.CurrentOverLamps()) return;
  Levels.SetOverLamps(source);
  Peaks.Reset();
  FeedReadouts();
}

void RunningMeter::SetPeakReadout(bool shown) {
  if (shown == ReadoutShown) return;
  if (shown) Peaks.Reset();
  ReadoutShown = shown;
  FeedReadouts();
}

void RunningMeter::ResetPeakReadout() {
  Peaks.Reset();
  Levels.DropPendingTruePeak();
  FeedReadouts();
  Panels.DrawOne(Canvas, Panels.Readouts);
}

void RunningMeter::SetLoudnessStrip(bool shown) {
  if (shown == (Loudness != nullptr)) return;
  if (!shown) {
    Panels.Loudness.Attach(nullptr);
    Loudness.reset();
    TellSilenceRest();
    return;
  }
  Loudness = std::make_unique<LoudnessStrip>(CaptureRate, LoudnessTargetLufs, DecimalSeparator);
  // Mid-programme, its true peak goes on from the frames the dials have just measured.
  Loudness->PrimeTruePeak(Levels.RecentRecorded());
  Panels.Loudness.Attach(Loudness.get());
  TellSilenceRest();
}

void RunningMeter::SetCorrelation(bool wanted) {
  if (wanted == Correlator.has_value()) return;
  CorrelationNow = {};
  CorrelationLowest.reset();
  if (wanted) {
    Correlator.emplace(CaptureRate);
  } else {
    Correlator.reset();
  }
  TellSilenceRest();
}

void RunningMeter::SetGoniometer(bool shown) {
  if (shown == Panels.Goniometer.Shown()) return;
  Panels.Goniometer.SetShown(shown);
  TellSilenceRest();
}

void RunningMeter::SetLoudnessTarget(std::int32_t lufs) {
  LoudnessTargetLufs = lufs;
  if (Loudness) Loudness->SetTarget(lufs);
}

void RunningMeter::PlaceLoudnessStrip(const LoudnessStripPlace& place) {
  Panels.PlaceLoudnessStrip(place);
}

void RunningMeter::ResetLoudness() {
  if (!Loudness) return;
  Loudness->Reset();
  Panels.Loudness.FiguresChanged();
  Panels.DrawOne(Canvas, Panels.Loudness);
  if (LoudnessWatcher) LoudnessWatcher();
}

void RunningMeter::SetCorrelationMeter(bool shown) {
  SetCorrelation(shown);
  Panels.Correlation.SetShown(shown);
}

void RunningMeter::ResetCorrelation() {
  ResetLowestCorrelation();
  Panels.Correlation.SetFigures(CorrelationNow.Figure, CorrelationLowest, 0.0);
  Panels.Correlation.Forget();
  Panels.DrawOne(Canvas, Panels.Correlation);
}

std::string RunningMeter::PeakReadoutText(ReadoutSide side) const {
  return PeakReadout::Text(side == ReadoutSide::Left ? Peaks.HighestLeft() : Peaks.HighestRight(),
                           DecimalSeparator);
}

void RunningMeter::FeedReadouts() {
  Panels.Readouts.SetTexts(ReadoutShown, PeakReadoutText(ReadoutSide::Left),
                             PeakReadoutText(ReadoutSide::Right));
}

bool RunningMeter::CloseQuery() { return CaptureCloseQuery(CaptureStatus); }

}  // namespace ppm
