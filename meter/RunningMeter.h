#pragma once
// One running meter: the capture, the detector that moves both needles, the lamps' hold, the scale
// table, the needle tips as last drawn, the layout, what the dials show, the peak readouts' levels,
// the loudness strip's and the correlation's measurements and the scene that shows them, for the
// whole run. Its methods are the bodies of the meter window's handlers; the window forwards to
// them and keeps only what a window has (its position, the drag, its surface). Everything here runs
// on the GUI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureEngine.h"
#include "capture/ErrorReporter.h"
#include "capture/WaveInput.h"
#include "core/Ballistics.h"
#include "core/DialMode.h"
#include "core/FrameBlock.h"
#include "core/MeterKind.h"
#include "core/Needles.h"
#include "core/OverIndicator.h"
#include "core/ScaleTable.h"
#include "display/FacePainter.h"
#include "display/MeterCanvas.h"
#include "display/MeterGeometry.h"
#include "display/Panel.h"
#include "display/PeakReadoutPainter.h"
#include "display/SurfaceLayout.h"
#include "meter/CalibrationField.h"
#include "meter/LiveCalibration.h"
#include "meter/LoudnessStrip.h"
#include "meter/PeakReadout.h"
#include "meter/Scene.h"
#include "meter/levels/DialLevels.h"
#include "meter/levels/StereoCorrelation.h"

namespace ppm {

class RunningMeter {
 public:
  // The seams outlive the meter. requestClose asks the meter window to close, as any other close
  // request does; the meter makes it once the drained device has been closed.
  RunningMeter(WaveInput& device, MeterCanvas& canvas, ErrorReporter& errors,
               std::function<void()> requestClose);
  RunningMeter(const RunningMeter&) = delete;
  RunningMeter& operator=(const RunningMeter&) = delete;

  // Creation, before the capture opens: the layout scaled to meterSize and both needles at 0.
  void Scale(std::int32_t meterSize);
  // The first row below the label strip, where the window's border begins: the surface's height.
  // The layout's full height, border and all, until told (after Scale).
  void SetLabelStripFoot(std::int32_t y) { Panels.SetLabelStripFoot(y); }
  // The bands the panels shown below the label strip take, logical, for a meter this wide: what
  // the window makes the surface's plan from.
  std::vector<std::int32_t> SurfaceBands(std::int32_t meterWidth) const {
    return Panels.BandHeights(meterWidth);
  }
  // Everything beside the dials where the surface's plan puts it, from the next drawing on.
  void LayOutSurface(const SurfacePlan& plan) { Panels.LayOut(plan); }
  // The settings dialog's live calibration field, which exists only after the meter window was
  // created; it must be attached before the first buffer returns.
  void AttachCalibrationField(CalibrationField& field);
  // Opens the device and queues the first three buffers; deliver carries each returned buffer to
  // the event queue, from which it comes back to RunMeteringCycle.
  void OpenCapture(DeliveryFunction deliver);

  // The metering cycle, for every buffer the device hands back: take it back, read the live
  // calibration, the detector's reading of the buffer, release, lamps, needles, the end of the
  // buffer's drawing, replacement; after a close request, the drain.
  void RunMeteringCycle(std::unique_ptr<CaptureBuffer> buffer);
  // A full repaint of the face over the window's outer size; builds the scale table.
  void PaintFace(std::int32_t windowWidth, std::int32_t windowHeight);
  // What a confirmed settings dialog redraws: both dials' numerals and the bevel, over whatever the
  // dialog's closing left, and the peak readouts as they now stand (erased when turned off).
  void RedrawAfterDialog();
  // The window's close query: the first request resets the device; true once the drained device
  // is closed.
  bool CloseQuery();

  // What the dials show from the next buffer on. Another mode resets the peak readouts: what they
  // held was another signal's.
  void SetDialMode(DialMode mode);
  // The ballistics that move the needles, and what the lamps look at, from the next buffer on.
  // Another source of the lamps resets the peak readouts, which read the same peak as the lamps.
  // Each ballistics is one broadcaster's meter and moves its needles over that meter's face:
  // answers whether the face changed, which then wants a full repaint.
  bool SetBallistics(Ballistics ballistics);
  const Face& DialsFace() const { return Panels.Dials.Shown(); }
  void SetOverLamps(OverLamps source);
  // The peak readouts beside the channel labels shown or not, from the next drawing on: the next
  // buffer, repaint or redraw after the dialog. Shown anew, they start from a reset.
  void SetPeakReadout(bool shown);
  // Both readouts back to no sound, and drawn so at once (a click on either).
  void ResetPeakReadout();
  // The decimal separator of calibration texts and of the peak readouts, the locale's.
  void SetDecimalSeparator(std::string separator) { DecimalSeparator = std::move(separator); }

  // The loudness strip shown or not, from the next buffer on; it measures only while shown. Shown
  // anew, it starts a fresh measurement (a few megabytes), which throws std::runtime_error, saying
  // why, if it cannot be made; the strip then stays off. It is drawn at the next drawing, in the
  // place last given.
  void SetLoudnessStrip(bool shown);
  // The target the strip's figures are measured against, LUFS.
  void SetLoudnessTarget(std::int32_t lufs);
  // Where the strip is drawn on the surface, in which font and form; never in the needles' clip.
  // Drawn there anew from the next drawing on. A peak readout is drawn only where the strip is not.
  void PlaceLoudnessStrip(const LoudnessStripPlace& place);
  // The integrated loudness, the range and the true peak start again, and the strip is drawn so
  // at once (a click on it).
  void ResetLoudness();
  // The correlation meter shown below the dials or not, from the next layout on, and the
  // correlation measured while it is shown; shown anew, it starts from nothing.
  void SetCorrelationMeter(bool shown);
  bool CorrelationMeterShown() const { return Panels.Correlation.Shown(); }
  // Where clicks on the correlation meter land, in the window's logical pixels from the
  // surface's corner; empty while it is not shown.
  SurfaceRect CorrelationClickArea() const { return Panels.Correlation.ClickWhere(); }
  // The correlation meter's lowest figure back to the figure as it stands, drawn so at once (a
  // click on it).
  void ResetCorrelation();
  // The goniometer below the dials shown or not, from the next buffer on: while shown it asks for
  // its band (the window lays the surface out anew) and takes every buffer's recorded channels;
  // off, it costs nothing.
  void SetGoniometer(bool shown);
  bool GoniometerShown() const { return Panels.Goniometer.Shown(); }
  // Where the goniometer's square stands on the surface, device pixels; empty without a band.
  const SurfaceRect& GoniometerSquare() const { return Panels.Goniometer.Square(); }
  // The panel a click on a point acts on (in the window's logical pixels, from the surface's
  // top-left corner), none where no panel is; and the click itself: the reset of the panel
  // clicked, drawn at once.
  const Panel* ClickAt(std::int32_t x, std::int32_t y) const { return Panels.ClickAt(x, y); }
  static void Click(const Panel* panel) {
    if (panel != nullptr) panel->Click();
  }
  // Called after every reading the strip takes, ten a second while it is shown, and after a reset.
  void SetLoudnessWatcher(std::function<void()> watcher) { LoudnessWatcher = std::move(watcher); }

  // The stereo correlation of A and B as recorded, whatever the dials show, measured from the
  // next buffer on while wanted; not wanted at creation, when nothing of it is measured. Wanted
  // anew, it starts from nothing, its lowest figure too.
  void SetCorrelation(bool wanted);
  bool CorrelationMeasured() const { return Correlator.has_value(); }
  // The last buffer's reading while it is measured (undefined until sound comes), none while not.
  const CorrelationReading* Correlation() const { return Correlator ? &CorrelationNow : nullptr; }
  // The lowest figure within any buffer since the last reset, or since it was wanted; empty until
  // a figure is defined.
  std::optional<double> LowestCorrelation() const { return CorrelationLowest; }
  // The lowest figure back to the figure as it stands (empty while that is undefined); the figure
  // itself goes on.
  void ResetLowestCorrelation() { CorrelationLowest = CorrelationNow.Figure; }

  const MeterGeometry& Geometry() const { return Layout; }
  const NeedleState& Needles() const { return Panels.Dials.Needles(); }
  const CaptureState& Capture() const { return CaptureStatus; }
  DialMode Mode() const { return DialShows; }
  Ballistics CurrentBallistics() const { return Levels.CurrentBallistics(); }
  OverLamps CurrentOverLamps() const { return Levels.CurrentOverLamps(); }
  bool PeakReadoutShown() const { return ReadoutShown; }
  // A readout's text as it stands (drawn only while shown), and the levels it is made of.
  std::string PeakReadoutText(ReadoutSide side) const;
  const PeakReadout& PeakReadoutLevels() const { return Peaks; }
  bool LoudnessStripShown() const { return Loudness != nullptr; }
  // The strip as it measures while shown: its figures, their inks, where it is drawn.
  const LoudnessStrip* Strip() const { return Loudness.get(); }
  const LoudnessStripPlace& LoudnessPlace() const { return Panels.Loudness.Where(); }
  // Where clicks on the strip land, in the window's logical pixels from the surface's corner.
  const LoudnessStripPlace& LoudnessClickPlace() const { return Panels.Loudness.ClickWhere(); }

 private:
  WaveInput& Device;
  MeterCanvas& Canvas;
  ErrorReporter& Errors;
  std::function<void()> RequestClose;
  CalibrationField* Field = nullptr;

  MeterGeometry Layout;         // scaled once to the meter size
  CaptureState CaptureStatus;   // WaveHandle, Closing, CloseAllowed, BuffersOut
  HoldCount Hold;
  ScaleTable Table;             // all 0 until the first PaintFace
  // Turns each buffer into needle positions and the lamps' levels; reads Table, declared before it.
  DialLevels Levels;
  // The buffer of the cycle, decoded once: the dials and the loudness strip read it.
  FrameBlock Block;
  DialMode DialShows = DialMode::AB;
  std::string DecimalSeparator = ".";
  LiveCalibration Calibration;  // the field's text as last read, and what it gave

  // The readouts' texts as they now stand, to be drawn at the next drawing.
  void FeedReadouts();
  // Tells the device how long silence must come at the buffer rate after a loss for everything
  // shown to fall to rest: the needles of the ballistics that run, the lamps, the strip's windows.
  void TellSilenceRest();
  PeakReadout Peaks;            // the highest levels since the last reset
  bool ReadoutShown = false;
  // The dials, the readouts and the strip on the surface; reads Layout and Table, declared before
  // it.
  Scene Panels{Layout, Table};

  // The loudness strip while it is shown, none while it is not.
  std::unique_ptr<LoudnessStrip> Loudness;
  std::int32_t LoudnessTargetLufs = -23;
  std::function<void()> LoudnessWatcher;

  // The correlation while it is wanted, none while not; its last reading and lowest figure.
  std::optional<StereoCorrelation> Correlator;
  CorrelationReading CorrelationNow;
  std::optional<double> CorrelationLowest;
};

}  // namespace ppm
