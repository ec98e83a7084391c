#include "app/unit1.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "app/AutostartEntry.h"
#include "app/BufferEvent.h"
#include "app/ErrorBox.h"
#include "app/LoudnessTrace.h"
#include "app/MeterControls.h"
#include "app/MetersOnScreen.h"
#include "app/SideBySide.h"
#include "app/SourceText.h"
#include "app/X11WindowHints.h"
#include "app/Unit2.h"
#include "app/WindowPlacement.h"
#include "display/FontSize.h"
#include "display/qt/SurfacePresenter.h"
#include "display/qt/WindowPresent.h"

namespace ppm {
namespace {

// The window's 2-pixel margin, in the dark 3-D shadow colour, around the client area.
constexpr int BorderWidthPx = WindowBorderPx;
// The client size the window has until creation and activation replace it.
constexpr int DesignClientWidth = 483;
constexpr int DesignClientHeight = 201;

int PresentIntervalMs(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  const double rate = screen != nullptr ? screen->refreshRate() : 60.0;
  return rate >= 20.0 ? static_cast<int>(std::lround(1000.0 / rate)) : 16;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<WaveInput> device, std::unique_ptr<SettingsBackend> settingsStore,
               SoundSources* sources)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      SettingsStore(std::move(settingsStore)),
      Errors([this] { StopDeliveries(); }),
      Sources(sources),
      Device(std::move(device)),
      Running(*Device, Canvas, Errors, [this] { close(); }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_QuitOnClose, false);
  // The meter is a fixed-size window (minimum = maximum size in its hints), so that no window
  // manager offers to maximize or resize it; every change of its size below keeps it fixed.
  setFixedSize(DesignClientWidth + 2 * BorderWidthPx, DesignClientHeight + 2 * BorderWidthPx);

  Label2 = new ChannelLabel(QStringLiteral("A"), this);
  Label3 = new ChannelLabel(QStringLiteral("B"), this);
  MSbutton = new MSButton(this);
  connect(MSbutton, &QAbstractButton::clicked, this, [this] { MSButtonClick(); });

  Running.SetDecimalSeparator(QLocale::system().decimalPoint().toStdString());
}

TForm1::~TForm1() {
  // The device's loop ends here, before the window and the meter it delivers to.
  StopDeliveries();
  Device.reset();
}

void TForm1::StopDeliveries() { DeliveriesOpen->store(false); }


void TForm1::FormCreate() {
  MSMode = false;
  ReadSettings(Settings, *SettingsStore);
  StartBeside = !Instance.isEmpty() && !PositionStored(*SettingsStore);
  if (!Instance.isEmpty()) setToolTip(WithInstanceLine(Instance, QString()));
  // The window keeps its size in logical pixels; the face is drawn in the screen's own pixels,
  // from the layout scaled to the size times the screen's ratio.
  SurfaceRatio = devicePixelRatioF();
  // The stored size stays as it is (the dialog shows it); the window takes the width it gives.
  const std::int32_t meterWidth = UsableMeterWidth(Settings.MeterSize, WidestScreenWidth());
  ScaleGeometry(WindowLayout, meterWidth);
  Running.Scale(DevicePixels(meterWidth));
  ApplyDialMode();
  ApplyStandards();
  const MeterGeometry& geometry = WindowLayout;

  const ControlPlacement placement = PlaceMeterControls(geometry);
  const QPoint client(BorderWidthPx, BorderWidthPx);
  Label2->move(client + QPoint(placement.LeftLabel.X, placement.LeftLabel.Y));
  Label3->move(client + QPoint(placement.RightLabel.X, placement.RightLabel.Y));
  QFont labelFont(QStringLiteral("arial"));
  labelFont.setBold(true);
  labelFont.setPixelSize(FontPixelSize(placement.LabelFontSize));
  for (ChannelLabel* label : {Label2, Label3}) {
    label->setFont(labelFont);
    // In the smallest fonts the toolkit's rounding makes a caption's box a pixel wider than its
    // ink; the box keeps to the room the readouts and the button leave it.
    label->setMaximumWidth(placement.LabelWidthPx);
  }
  SetChannelLabels();
  MSbutton->setFixedSize(placement.DialModeButtonWidth, placement.DialModeButtonHeight);
  MSbutton->move(client + QPoint(placement.DialModeButton.X, placement.DialModeButton.Y));

  if (Settings.CalText.empty()) Settings.CalText = DefaultCalText;

  // The surface is the client area at the full height, and the bands of the panels below the
  // label strip more while they are on; a compact window shows its top part.
  ApplyPanels();
  Trace = LoudnessTrace::FromEnvironment();
  if (Trace) {
    Running.SetLoudnessWatcher([this] {
      if (const LoudnessStrip* strip = Running.Strip()) Trace->Write(*strip);
    });
  }
  Presenter = std::make_unique<SurfacePresenter>(
      SurfaceImage, [this](const QRegion& region) { PresentSurface(region); },
      PresentIntervalMs(*this));

  ApplyHeight();
  setWindowTitle(QStringLiteral(" PPM"));
  // The stored state from the first mapping on: some window managers (icewm among them) never let
  // a window leave an always-on-top state it was mapped with, and the first paint would set this
  // same state anyway.
  setWindowFlag(Qt::WindowStaysOnTopHint, Settings.OnTop);

  std::weak_ptr<std::atomic<bool>> open = DeliveriesOpen;
  if (SourceOverride) Settings.Source = *SourceOverride;
  if (Sources != nullptr) {
    Sources->Choose(Settings.Source);
    std::weak_ptr<std::atomic<bool>> pending = SourcesUpdatePending;
    Sources->SetChangeCallback([this, open, pending] {
      // Called from the device's loop, between its events: one update at a time is queued.
      const auto flag = open.lock();
      const auto waiting = pending.lock();
      if (!flag || !flag->load() || !waiting || waiting->exchange(true)) return;
      QMetaObject::invokeMethod(this, [this] { SourcesChanged(); }, Qt::QueuedConnection);
    });
  }
  // The buffers the device returns on this thread are taken when the loop next wakes, before
  // anything else it does then: the recording's own wake-up carries them, with no event of their
  // own that would run the loop round once more.
  Arrived.reserve(8);
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &TForm1::TakeArrived);
  }
  Running.OpenCapture([this, open](std::unique_ptr<CaptureBuffer> buffer) {
    // Called from the device's loop: the buffer only waits, so that the engine takes it later,
    // never from inside a device call. From a loop on a thread of its own it goes into the
    // window's event queue.
    const auto flag = open.lock();
    if (!flag || !flag->load()) return;
    if (QThread::currentThread() == thread()) {
      Arrived.push_back(std::move(buffer));
      return;
    }
    QCoreApplication::postEvent(this, new BufferEvent(std::move(buffer)));
  });
}

void TForm1::TakeArrived() {
  if (TakingArrived || Arrived.empty()) return;
  TakingArrived = true;
  // A cycle may show an error box, whose loop wakes too: what arrives meanwhile is taken here, in
  // order, once the box is gone.
  for (std::size_t i = 0; i < Arrived.size(); ++i) MMWimData(std::move(Arrived[i]));
  Arrived.clear();
  TakingArrived = false;
}

void TForm1::OverrideSource(const std::string& choice) { SourceOverride = choice; }

void TForm1::SetInstance(const QString& instance) { Instance = instance; }

void TForm1::SourcesChanged() {
  SourcesUpdatePending->store(false);
  if (Sources == nullptr) return;
  const MeteredSource metered = Sources->Metered();
  setToolTip(WithInstanceLine(Instance, MeterToolTip(metered)));
  // No input (no server, or nothing arrives): the channel labels dim while the needles fall.
  const QColor labelColour =
      metered.Condition == InputCondition::Sounding ? QColor(Qt::white) : QColor(90, 90, 90);
  for (ChannelLabel* label : {Label2, Label3}) {
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) == labelColour) continue;
    palette.setColor(QPalette::WindowText, labelColour);
    label->setPalette(palette);
  }
  if (Dialog != nullptr && Dialog->isVisible()) Dialog->ShowSources(Sources->Sources(), metered);
}

void TForm1::SetDialog(TForm2* dialog) {
  Dialog = dialog;
  Dialog->SetOwner(this);
  Dialog->SetFullVolume = [this] {
    if (Sources != nullptr) Sources->SetFullVolume();
  };
  Running.AttachCalibrationField(*dialog);
}

void TForm1::ShowAtStart() {
  // Nobody else centres or activates the window where no window manager runs.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  // The expose that follows the first showing must find the filter in place.
  winId();
  windowHandle()->installEventFilter(this);
  show();
  // Activating the window is the program's own doing here, so the start position and the width
  // follow at once rather than whenever a window manager, if any, gets round to it.
  activateWindow();
  if (!Activated) FormActivate();
}

void TForm1::ApplyHeight() {
  const SurfacePlan plan = Plan();
  // With panels below the label strip, the window grows by their bands, below the label strip or,
  // without it, below the frame.
  setFixedSize(width(), plan.WindowHeight);
  // The label strip's controls go with it: where a band takes its rows they would stand on the
  // band's figures.
  for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                           static_cast<QWidget*>(MSbutton)}) {
    control->setVisible(Settings.ShowMS);
  }
  CoverControls();
  Running.LayOutSurface(plan);
}

SurfacePlan TForm1::Plan() const {
  SurfaceFacts facts;
  facts.Window = WindowLayout;
  facts.Ratio = SurfaceRatio;
  // In a meter narrower than about 110 pixels the channel labels reach below the full window's
  // client area (and at 50 pixels the M-S button, which has no row between the frame and the foot
  // there).
  for (const QWidget* control : {static_cast<const QWidget*>(Label2),
                                 static_cast<const QWidget*>(Label3),
                                 static_cast<const QWidget*>(MSbutton)}) {
    facts.ControlsFoot = std::max(facts.ControlsFoot, control->geometry().bottom() + 1 - BorderWidthPx);
  }
  facts.LabelStripShown = Settings.ShowMS;
  facts.BandHeights = Running.SurfaceBands(WindowLayout.MeterWidth);
  return PlanSurface(facts);
}

QRect TForm1::LoudnessStripArea() const {
  if (!Running.LoudnessStripShown()) return {};
  const LoudnessStripPlace& area = Running.LoudnessClickPlace();
  return QRect(BorderWidthPx + area.Left, BorderWidthPx + area.Top, area.Right - area.Left,
               area.Bottom - area.Top);
}

bool TForm1::ApplyPanels() {
  try {
    Running.SetLoudnessStrip(Settings.Loudness);
  } catch (const std::exception& error) {
    // The strip stays off; the meter goes on without it.
    ShowDefaultErrorBox(QString::fromStdString(error.what()));
  }
  Running.SetCorrelationMeter(Settings.Correlation);
  Running.SetGoniometer(Settings.Goniometer);
  const SurfacePlan plan = Plan();
  const QSize size(plan.SurfaceWidth, plan.SurfaceHeight);
  if (SurfaceImage.size() == size) return false;
  // The canvas lets go of the old pixels before they go.
  Canvas.Release();
  SurfaceImage = QImage(size, QImage::Format_RGB32);
  SurfaceImage.fill(Qt::black);
  return true;
}

void TForm1::SetChannelLabels() {
  Label2->setText(MSMode ? QStringLiteral("M") : QStringLiteral("A"));
  Label3->setText(MSMode ? QStringLiteral("S") : QStringLiteral("B"));
  // Each caption gets the width it needs: "M" is wider than the "A" a label starts with.
  Label2->adjustSize();
  Label3->adjustSize();
  CoverControls();
}

void TForm1::ApplyDialMode() { Running.SetDialMode(DialModeOf(MSMode, Settings.Msix)); }

bool TForm1::ApplyStandards() {
  const bool otherFace = Running.SetBallistics(Settings.Needles);
  Running.SetOverLamps(Settings.TruePeakLamps ? OverLamps::TruePeak : OverLamps::SamplePeak);
  Running.SetPeakReadout(Settings.PeakReadout);
  Running.SetLoudnessTarget(Settings.LoudnessTarget);
  return otherFace;
}

const Panel* TForm1::ClickAt(QPoint windowPoint) const {
  const QPoint surface = windowPoint - QPoint(BorderWidthPx, BorderWidthPx);
  return Running.ClickAt(surface.x(), surface.y());
}

void TForm1::ResetLoudness() {
  Running.ResetLoudness();
  PresentDrawn();
}

bool TForm1::event(QEvent* event) {
  if (event->type() == BufferEvent::EventType()) {
    MMWimData(std::move(static_cast<BufferEvent*>(event)->Buffer));
    return true;
  }
  switch (event->type()) {
    case QEvent::WindowActivate:
      if (!Activated) FormActivate();
      break;
    case QEvent::Resize:
      // Before the window is first exposed its expose brings the paint; until then a resize
      // (the showing's own, or the start width) would only paint a second time.
      if (windowHandle() != nullptr && windowHandle()->isExposed()) RequestFormPaint();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // An expose after the window was covered reaches the window handle, not paintEvent.
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    RequestFormPaint();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormActivate() {
  Activated = true;
  const QSize size(WindowLayout.MeterWidth, height());
  QPoint start = ReachableStart(QPoint(Settings.StartLeft, Settings.StartTop), size);
  // Two meters started one after the other would open on the same place and look like one.
  if (StartBeside && windowHandle() != nullptr) {
    start = BesideMeters(size, OtherMetersOnScreen(*windowHandle()), AvailableScreenAreas(), start);
  }
  setFixedSize(size);
  move(start);
}

void TForm1::RequestFormPaint() {
  // A showing brings a resize and an expose at once; they make one FormPaint.
  if (PaintPending) return;
  PaintPending = true;
  QMetaObject::invokeMethod(this, [this] {
    if (PaintPending) FormPaint();
  }, Qt::QueuedConnection);
}

void TForm1::FormPaint() {
  PaintPending = false;
  ++PaintCount;
  RefreshTopmost();
  // While the dialog is shown its field holds what the user is typing: a repaint of the meter
  // (the dialog dragged across it) leaves it alone. Cancel puts the stored text back.
  if (Dialog != nullptr && !Dialog->isVisible()) Dialog->ResetCalibrationField(Settings);
  PaintSurfaceAnew();
}

void TForm1::PaintSurfaceAnew() {
  Running.PaintFace(DevicePixels(width()), DevicePixels(height()));
  Canvas.TakeDrawnRegion();
  PresentSurface(Presenter->TakeAll());
}

bool TForm1::OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void TForm1::RefreshTopmost() {
  QWindow* window = windowHandle();
  if (window == nullptr) return;
  // Restacks the shown window in place; QWidget::setWindowFlag would hide and show it again,
  // which exposes it and paints once more.
  if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != Settings.OnTop) {
    window->setFlag(Qt::WindowStaysOnTopHint, Settings.OnTop);
    RequestStackingLayer(*window, Settings.OnTop);
  }
}

std::int32_t TForm1::DevicePixels(std::int32_t logical) const {
  return ppm::DevicePixels(logical, SurfaceRatio);
}

void TForm1::PresentSurface(const QRegion& surfaceRegion) {
  if (surfaceRegion.isEmpty()) return;
  const SurfaceOnWindow shown{SurfaceImage, ClientRect(), SurfaceRatio};
  const QRegion region = WindowRegionOf(shown, surfaceRegion);
  // On a shown window the region goes to the screen at once, inside the cycle that drew it: an
  // update would post an event to this same thread and wake its loop a second time for it.
  QWindow* const window = windowHandle();
  if (window == nullptr || !window->isExposed()) {
    update(region);
    return;
  }
  ++Presented.Presents;
  Presented.Uploads += region.rectCount();
  Presented.MostUploads = std::max(Presented.MostUploads, region.rectCount());
  for (const QRect& r : region) Presented.UploadedPixels += static_cast<long long>(r.width()) * r.height();
  // The label strip's controls are drawn over the surface: where they are, the window repaints.
  if (!PresentDirectly(shown, backingStore(), *window, region, Covering)) {
    ++Presented.Repainted;
    repaint(region);
  }
}

void TForm1::CoverControls() {
  Covering.clear();
  for (const QWidget* child : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Label3),
                               static_cast<QWidget*>(MSbutton)}) {
    if (child->isVisibleTo(this)) Covering.push_back(child->geometry());
  }
  if (Presenter == nullptr) return;
  const SurfaceOnWindow shown{SurfaceImage, ClientRect(), SurfaceRatio};
  std::vector<QRect> onSurface;
  for (const QRect& cover : Covering) onSurface.push_back(SurfaceRectOf(shown, cover));
  Presenter->SetCovered(onSurface);
}

// The window inside its margin: where the surface is shown.
QRect TForm1::ClientRect() const {
  return QRect(BorderWidthPx, BorderWidthPx, width() - 2 * BorderWidthPx, height() - 2 * BorderWidthPx);
}

void TForm1::PresentDrawn() {
  Presenter->AddDrawn(Canvas.DrawnRects());
  Canvas.ForgetDrawn();
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect client = ClientRect();
  const QRegion margin = QRegion(rect()).subtracted(QRegion(client));
  const QRegion dirtyMargin = event->region().intersected(margin);
  const QColor marginColour = palette().color(QPalette::Shadow);
  for (const QRect& r : dirtyMargin) painter.fillRect(r, marginColour);
  PaintSurface(painter, SurfaceOnWindow{SurfaceImage, client, SurfaceRatio}, event->region());
}

void TForm1::MMWimData(std::unique_ptr<CaptureBuffer> buffer) {
  if (!DeliveriesOpen->load()) return;  // a fatal box is on screen; the buffer goes with it
  try {
    Running.RunMeteringCycle(std::move(buffer));
  } catch (const std::exception& error) {
    ShowDefaultErrorBox(QString::fromStdString(error.what()));
  }
  PresentDrawn();
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  const Panel* target =
      event->button() == Qt::LeftButton ? ClickAt(event->position().toPoint()) : nullptr;
  if (target != nullptr) {
    // A click resets the readouts or the strip, a drag moves the window: which one it is, the
    // pointer tells once it moves as far as a drag begins, or is released before.
    ClickPress = QCursor::pos();
    PressedOn = target;
    DragOffset = QCursor::pos() - pos();
    return;
  }
  if (event->button() == Qt::LeftButton && OnWayland()) {
    // A Wayland client can neither read the cursor's place on the screen nor place its window:
    // the compositor moves it.
    if (windowHandle() != nullptr) windowHandle()->startSystemMove();
  } else if (event->button() == Qt::LeftButton) {
    Dragging = true;
    DragOffset = QCursor::pos() - pos();
  } else if (event->button() == Qt::RightButton) {
    RunSettingsDialog();
  }
}

void TForm1::mouseMoveEvent(QMouseEvent*) {
  if (ClickPress) {
    if ((QCursor::pos() - *ClickPress).manhattanLength() < QApplication::startDragDistance()) return;
    // A drag after all, begun where the press was.
    ClickPress.reset();
    if (OnWayland()) {
      if (windowHandle() != nullptr) windowHandle()->startSystemMove();
      return;
    }
    Dragging = true;
  }
  if (!Dragging) return;
  move(QCursor::pos() - DragOffset);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  Dragging = false;
  if (ClickPress) {
    ClickPress.reset();
    Running.Click(PressedOn);
    PresentDrawn();
  }
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  // A double-click on a readout or the loudness strip is two clicks on it, each a reset: someone
  // clicking to reset it would lose the readouts from sight if the label strip went.
  if (event->button() == Qt::LeftButton &&
      ClickAt(event->position().toPoint()) == nullptr) {
    FormDblClick();
  }
  // The second press of a double-click is a press like any other, after the double-click itself.
  mousePressEvent(event);
}

void TForm1::FormDblClick() {
  Settings.ShowMS = !Settings.ShowMS;
  ApplyHeight();
}

void TForm1::MSButtonClick() {
  MSMode = !MSMode;
  ApplyDialMode();
  SetChannelLabels();
  // The face is repainted at once, inside the click.
  PaintPending = false;
  FormPaint();
}

void TForm1::RunSettingsDialog() {
  if (Sources != nullptr) Dialog->ShowSources(Sources->Sources(), Sources->Metered());
  Dialog->FillDialog(Settings);
  const std::string sourceBefore = Settings.Source;
  if (Dialog->ShowModal() == mrOk) {
    try {
      Dialog->ReadDialog(Settings);
    } catch (const std::exception& error) {
      ShowDefaultErrorBox(QString::fromStdString(error.what()));
      return;
    }
    // The entry is no setting of the file: a failure is told and the confirm goes on.
    try {
      Dialog->ApplyStartAtLogin();
    } catch (const AutostartError& error) {
      ShowDefaultErrorBox(QString::fromStdString(error.what()));
    }
    ApplyDialMode();
    const bool otherFace = ApplyStandards();
    const bool surfaceAnew = ApplyPanels();
    // A new input at once: the running stream moves, the capture's buffers go on. The readouts'
    // highest levels and the loudness since the last reset were the old input's.
    if (Settings.Source != sourceBefore) {
      Running.ResetPeakReadout();
      ResetLoudness();
    }
    if (Sources != nullptr) Sources->Choose(Settings.Source);
    ApplyHeight();
    if (surfaceAnew || otherFace) {
      // A panel below the label strip came or went: a surface of the new height holds nothing
      // yet; or the dials are another meter's, whose face is all new.
      PaintSurfaceAnew();
    } else {
      Running.RedrawAfterDialog();
      PresentDrawn();
    }
    try {
      WriteSettings(Settings, *SettingsStore, x(), y());
    } catch (const SettingsError& error) {
      ShowDefaultErrorBox(QString::fromStdString(error.what()));
      return;
    }
  } else {
    Dialog->ResetCalibrationField(Settings);
  }
  RefreshTopmost();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  FormClose();
}

bool TForm1::FormCloseQuery() { return Running.CloseQuery(); }

void TForm1::FormClose() {
  try {
    WritePosition(*SettingsStore, x(), y());
  } catch (const SettingsError& error) {
    // The capture is closed already: the close goes on without the stored position.
    ShowDefaultErrorBox(QString::fromStdString(error.what()));
  }
  QCoreApplication::exit(0);
}

}  // namespace ppm
