#pragma once
// Everything the meter measures of the two dials' signals in one capture buffer: the ballistics
// that move the needles, each dial's sample peak and true peak, and the level each over lamp
// compares with its threshold. The live meter and the file analysis both run one of these over
// every buffer, in the order the buffers were recorded, so that they read alike.

#include <array>
#include <cstddef>
#include <memory>
#include <span>

#include "core/Ballistics.h"
#include "core/Calibration.h"
#include "core/DialDetector.h"
#include "core/DialMatrix.h"
#include "core/DialMode.h"
#include "core/FrameBlock.h"
#include "core/SampleRate.h"
#include "core/ScaleTable.h"
#include "core/StereoFrames.h"
#include "meter/levels/RecentFrames.h"
#include "meter/levels/TruePeak.h"

namespace ppm {

// What the over lamps compare with their threshold (27520, about -1.5 dBFS): the largest sample
// magnitude among the evaluated frames, or the true peak (4x oversampled) in the same units.
enum class OverLamps { SamplePeak, TruePeak };

struct DialLevelsReading {
  // The needles, what they read, and the lamps' levels from the chosen source.
  DialReading Dials;
  // Each dial's signal's largest magnitude over all 600 frames; 1.0 is digital full scale.
  double SamplePeakA = 0.0;
  double SamplePeakB = 0.0;
  // Each dial's signal's true peak within the buffer; 1.0 is digital full scale. Measured only
  // while TruePeakMeasured is true, else 0.
  double TruePeakA = 0.0;
  double TruePeakB = 0.0;
  bool TruePeakMeasured = false;
};


class DialLevels {
 public:
  // rate is the frames' rate; table is read as it stands at every buffer and must outlive this.
  DialLevels(SampleRate rate, const ScaleTable& table, Ballistics ballistics);
  ~DialLevels();
  DialLevels(const DialLevels&) = delete;
  DialLevels& operator=(const DialLevels&) = delete;

  // The detector of these ballistics moves the needles from the next buffer on.
  void SetBallistics(Ballistics ballistics);
  Ballistics CurrentBallistics() const { return Chosen; }
  // The longest silence after which the needles of these ballistics stand at rest.
  double SecondsToRest() const { return Detector->SecondsToRest(); }
  // What the lamps look at from the next buffer on. True peak is measured while the lamps use it
  // or while MeasureTruePeak asks for it.
  void SetOverLamps(OverLamps source);
  OverLamps CurrentOverLamps() const { return Lamps; }
  // The file analysis reports the true peak whatever the lamps look at.
  void MeasureTruePeak(bool always);
  // Needles to 0 and nothing remembered, as at the meter window's creation.
  void Reset();
  // The true peaks the frames given so far shape, still to come from the oversampling, are never
  // reported: for a highest peak since a reset that counts nothing from before it.
  void DropPendingTruePeak() { TruePeaks.DropPending(); }
  // After the last buffer of a programme (the end of a file): the true peaks of its last frames,
  // which the oversampling still waits to interpolate. Nothing while true peak is not measured.
  ChannelPeaks FinishTruePeak();
  // The last frames of the last buffer given, as recorded: the past of a true peak that starts
  // measuring the same recording now (the loudness strip's).
  const RecentFrames& RecentRecorded() const { return Recent; }

  // One capture buffer's block (600 frames of A and B as recorded), with what the dials show and
  // the calibration for this buffer: the dial matrix once, whose signals the detector, the sample
  // peak and the true peak share. Cannot fail and allocates nothing. While true peak is measured, the buffers must come in the order
  // they were recorded: the oversampling interpolates a point once the 6 frames after it have
  // come, so a peak within a buffer's last frames is reported with the next one. A true peak that
  // starts measuring, or measures another dial signal than the last buffer's (the M-S button, the
  // other law), takes the dials' signals of the last frames recorded as its past, so that its
  // first points are those of the signal it names.
  DialLevelsReading Process(const FrameBlock& block, DialMode mode, CalibrationDivisor divisor);
  // The same of a capture buffer as recorded, decoded as the metering cycle does it: for a caller
  // that holds the bytes alone (a test).
  DialLevelsReading Process(std::span<const std::byte, BufferBytes> block, DialMode mode,
                            CalibrationDivisor divisor) {
    return Process(CaptureBlock(block, Rate), mode, divisor);
  }

 private:
  SampleRate Rate;
  const ScaleTable& Table;
  Ballistics Chosen;
  OverLamps Lamps = OverLamps::SamplePeak;
  bool TruePeakAlways = false;
  std::unique_ptr<DialDetector> Detector;
  TruePeak TruePeaks;
  // The true peak's past as the signals of these frames under mode.
  void PrimeTruePeak(DialMode mode);

  bool MeasuredLastBuffer = false;  // the last buffer was measured for its true peak
  DialMode MeasuredMode = DialMode::AB;  // what the dials showed in it
  RecentFrames Recent;              // the last frames of the last buffer, as recorded
  // The dials' signals of the buffer being measured; in A/B they show the block's own channels,
  // so they are read within Process alone.
  DialBlock Dials;
  // The same for the true peak, interleaved, 1.0 for 32768.
  std::array<float, 2 * FramesPerBuffer> Signals{};
  bool SignalsSilent = true;  // every one of Signals is 0
};

}  // namespace ppm
