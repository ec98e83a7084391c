#pragma once
// The meter window: a small borderless window, all meter, that floats above other windows. It
// holds what a window has (its surface, the drag, the pending repaint, the stored settings and the
// M-S switch) and one running meter, to which each handler forwards: creation reads the settings
// and opens the capture; every returned buffer runs the metering cycle; the mouse drags it,
// toggles the label strip, switches A/B and M/S, resets the peak readouts and the loudness strip
// and opens the settings dialog; closing waits for the capture to drain.

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/QtErrorReporter.h"
#include "capture/SoundSources.h"
#include "display/LoudnessStripLayout.h"
#include "display/Panel.h"
#include "display/SurfaceLayout.h"
#include "display/qt/QtMeterCanvas.h"
#include "meter/RunningMeter.h"
#include "settings/Settings.h"

namespace ppm {

class ChannelLabel;
class LoudnessTrace;
class MSButton;
class SurfacePresenter;
class TForm2;

class TForm1 : public QWidget {
 public:
  // The window takes the device and the settings backend it works with; the program gives it
  // the PulseAudio input and the settings file, the tests their doubles.
  // sources: the device's choice of input, where it offers one (the PulseAudio input does).
  TForm1(std::unique_ptr<WaveInput> device, std::unique_ptr<SettingsBackend> settingsStore,
         SoundSources* sources = nullptr);
  ~TForm1() override;

  // Meter this choice for this run instead of the stored one (the command line's --source); before
  // FormCreate. A confirmed dialog stores what it shows.
  void OverrideSource(const std::string& choice);
  // A meter run by name beside others (--instance): its tooltip names it, and its first start
  // opens beside the meters on the screen. Before FormCreate.
  void SetInstance(const QString& instance);
  // Creation: settings, layout, height, caption, needles, and last the capture. Runs once, after
  // Form1 has been set and before the settings dialog exists.
  void FormCreate();
  // The settings dialog, created after this window; its calibration field is the live calibration.
  void SetDialog(TForm2* dialog);
  // Shows the window centred and activates it, as the loop's first showing does.
  void ShowAtStart();

  // Read access for the program and the tests.
  const ppm::Settings& CurrentSettings() const { return Settings; }
  const RunningMeter& Meter() const { return Running; }
  // The layout in the window's logical pixels (the meter draws in the screen's own pixels).
  const MeterGeometry& Layout() const { return WindowLayout; }
  const QImage& Surface() const { return SurfaceImage; }
  // The loudness strip in the window's own pixels while it is shown; empty while it is not.
  QRect LoudnessStripArea() const;
  bool MSModeOn() const { return MSMode; }
  int FormPaintCount() const { return PaintCount; }
  // What went to the screen since the window was made: each rectangle of a present is one upload
  // to the display server; a repainted present went through the widgets' paint path.
  struct PresentCounts {
    int Presents = 0;
    int Uploads = 0;
    int MostUploads = 0;  // in one present
    long long UploadedPixels = 0;  // in the uploads' rectangles, window pixels
    int Repainted = 0;
  };
  const PresentCounts& Presents() const { return Presented; }
  // Qt runs on its Wayland platform: the compositor places and stacks the windows.
  static bool OnWayland();

  // The label strip's controls, placed by the layout at start.
  ChannelLabel* Label2 = nullptr;  // channel label of the left dial, "A" or "M"
  ChannelLabel* Label3 = nullptr;  // channel label of the right dial, "B" or "S"
  MSButton* MSbutton = nullptr;    // switches the dials between A/B and M/S

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormActivate();
  void FormPaint();
  // The face, its readouts and the loudness strip painted over the whole surface and presented.
  void PaintSurfaceAnew();
  void RequestFormPaint();
  void FormDblClick();
  void MSButtonClick();
  bool FormCloseQuery();
  void FormClose();
  void MMWimData(std::unique_ptr<CaptureBuffer> buffer);
  // The buffers the device returned on this thread since the loop last woke, each through its
  // cycle, in the order they came.
  void TakeArrived();
  void RefreshTopmost();
  void RunSettingsDialog();
  // The window's height from the label strip and the panels shown below it, which the meter then
  // lays out in the surface's plan.
  void ApplyHeight();
  void ApplyDialMode();
  // The ballistics, the lamps' source, the peak readout and the loudness target from Settings, at
  // creation and after OK.
  // Answers whether the dials became another meter's, whose face wants a full repaint.
  bool ApplyStandards();
  // The panels below the label strip on or off from Settings (the loudness strip, the correlation
  // meter, the goniometer), the surface sized for them. Answers whether the surface was made anew
  // (it then holds nothing until the face is painted).
  bool ApplyPanels();
  // The surface's layout from the window's size, its controls, the label strip and the bands of
  // the panels the meter shows below it.
  SurfacePlan Plan() const;
  // What a left click on a point of the window (its own pixels) acts on.
  const Panel* ClickAt(QPoint windowPoint) const;
  void ResetLoudness();
  void SetChannelLabels();
  void PresentSurface(const QRegion& surfaceRegion);
  // The label strip's shown controls, drawn over the surface, into Covering and the presenter.
  void CoverControls();
  QRect ClientRect() const;
  void PresentDrawn();
  void StopDeliveries();
  void SourcesChanged();
  std::int32_t DevicePixels(std::int32_t logical) const;

  ppm::Settings Settings;
  MeterGeometry WindowLayout;  // scaled to MeterSize, in logical pixels: window size, controls
  qreal SurfaceRatio = 1.0;    // the screen's device pixels per logical pixel, taken at creation
  bool MSMode = false;        // the dials show M and S; never stored
  bool Dragging = false;      // a left-button drag is in progress
  QPoint DragOffset;          // cursor minus window top-left when the drag began, screen pixels
  // Where a left press on a peak readout or the loudness strip was, in screen pixels, until it
  // turns out a click (the release) or a drag (a move as far as a drag begins), and on which.
  std::optional<QPoint> ClickPress;
  const Panel* PressedOn = nullptr;
  bool Activated = false;     // FormActivate runs once per run
  bool PaintPending = false;  // a FormPaint is queued; further reasons to repaint join it
  int PaintCount = 0;
  PresentCounts Presented;
  std::vector<QRect> Covering;  // the label strip's shown controls, in the window's pixels

  // The client area's pixels, allocated at the full height (the label strip shown) and, while the
  // loudness strip is on, the strip's height more; a compact window shows its top part and the
  // strip below it.
  QImage SurfaceImage;
  std::unique_ptr<LoudnessTrace> Trace;  // the strip's figures to a file, when asked for
  QtMeterCanvas Canvas{SurfaceImage};
  std::unique_ptr<SurfacePresenter> Presenter;  // made once the surface exists
  std::unique_ptr<SettingsBackend> SettingsStore;
  QtErrorReporter Errors;
  TForm2* Dialog = nullptr;
  SoundSources* Sources = nullptr;  // the device's, or none
  std::optional<std::string> SourceOverride;
  QString Instance;            // the meter's name, or empty
  bool StartBeside = false;    // a named meter's first start: it opens beside the others
  // A change of the sources is on its way to the GUI thread; further ones join it.
  std::shared_ptr<std::atomic<bool>> SourcesUpdatePending = std::make_shared<std::atomic<bool>>(false);

  // Cleared before anything the deliveries reach is torn down or a fatal box is shown.
  std::shared_ptr<std::atomic<bool>> DeliveriesOpen = std::make_shared<std::atomic<bool>>(true);
  // Returned by the device on this thread, waiting for the loop's next wake-up (TakeArrived).
  std::vector<std::unique_ptr<CaptureBuffer>> Arrived;
  bool TakingArrived = false;  // a cycle's error box runs a loop of its own meanwhile
  // Its thread is stopped first thing in the destructor, before anything it delivers to goes.
  std::unique_ptr<WaveInput> Device;
  RunningMeter Running;
};

}  // namespace ppm
