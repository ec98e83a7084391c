#pragma once
// The meter window: a small borderless window, all meter, that floats above other windows. It owns
// the capture, the needles and the drawing surface for the whole run, and its handlers tie the
// subsystems together: creation reads the settings, scales the layout and opens the capture; every
// returned buffer runs the metering cycle; the mouse drags it, toggles the label strip, switches
// A/B and M/S and opens the settings dialog; closing waits for the capture to drain.

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "app/Settings.h"
#include "capture/CaptureEngine.h"
#include "core/Needles.h"
#include "core/OverIndicator.h"
#include "core/ScaleTable.h"
#include "display/FacePainter.h"
#include "display/MeterGeometry.h"

namespace ppm {

class ChannelLabel;
class MSButton;
class QtErrorReporter;
class QtMeterCanvas;
class SurfacePresenter;
class TForm2;

class TForm1 : public QWidget {
 public:
  // The window takes the device and the settings backend it works with; the program gives it
  // the PulseAudio input and the settings file, the tests their doubles.
  TForm1(std::unique_ptr<WaveInput> device, std::unique_ptr<SettingsBackend> settingsStore);
  ~TForm1() override;

  // Creation: settings, layout, height, caption, needles, and last the capture. Runs once, after
  // Form1 has been set and before the settings dialog exists.
  void FormCreate();
  // The settings dialog, created after this window; its calibration field is the live calibration.
  void SetDialog(TForm2* dialog);
  // Shows the window centred and activates it, as the loop's first showing does.
  void ShowAtStart();
  // A failure the meter cannot go on from, found outside the capture engine's own calls (the
  // sound server went away): shown like every fatal capture error, and the program ends.
  void ReportFatal(const std::string& text);

  // Read access for the program and the tests.
  const ppm::Settings& CurrentSettings() const { return Settings; }
  const CaptureState& Capture() const { return CaptureStateOf; }
  const NeedleState& Needles() const { return NeedleStateOf; }
  const MeterGeometry& Geometry() const { return GeometryOf; }
  const QImage& Surface() const { return SurfaceImage; }
  bool MSModeOn() const { return MSMode; }
  int FormPaintCount() const { return PaintCount; }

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
  void RequestFormPaint();
  void FormDblClick();
  void MSButtonClick();
  bool FormCloseQuery();
  void FormClose();
  void MMWimData(std::unique_ptr<CaptureBuffer> buffer);
  void RefreshTopmost();
  void RunSettingsDialog();
  void ApplyHeight();
  void PresentSurface(const QRegion& surfaceRegion);
  bool CopyIntoBackingImage(QPainter& painter, const QRegion& region) const;
  void StopDeliveries();

  ppm::Settings Settings;
  MeterGeometry GeometryOf;
  ScaleTable Table;
  HoldCount Hold;
  NeedleState NeedleStateOf;  // NeedleA, NeedleB
  NeedleTips Tips;            // PrevTipA, PrevTipB
  CaptureState CaptureStateOf;
  bool MSMode = false;       // the dials show M and S; never stored
  bool Dragging = false;     // a left-button drag is in progress
  QPoint DragOffset;         // cursor minus window top-left when the drag began, screen pixels
  bool Activated = false;    // FormActivate runs once per run
  bool PaintPending = false; // a FormPaint is queued; further reasons to repaint join it
  int PaintCount = 0;
  std::string DecimalSeparator;
  std::function<void()> CloseRequest;

  QImage SurfaceImage;  // the client area's pixels, allocated once at the full height
  std::unique_ptr<QtMeterCanvas> Canvas;
  std::unique_ptr<SurfacePresenter> Presenter;
  std::unique_ptr<SettingsBackend> SettingsStore;
  std::unique_ptr<QtErrorReporter> Errors;
  TForm2* Dialog = nullptr;

  // Cleared before anything the deliveries reach is torn down or a fatal box is shown.
  std::shared_ptr<std::atomic<bool>> DeliveriesOpen = std::make_shared<std::atomic<bool>>(true);
  // Declared last so that it is destroyed first: its thread stops before the window goes.
  std::unique_ptr<WaveInput> Device;
};

}  // namespace ppm
