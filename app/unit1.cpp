#include "app/unit1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFont>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstring>
#include <exception>

#include "app/BufferEvent.h"
#include "app/ErrorBox.h"
#include "app/MeterControls.h"
#include "app/QtErrorReporter.h"
#include "app/QtMeterCanvas.h"
#include "app/SurfacePresenter.h"
#include "app/Unit2.h"
#include "capture/MeteringCycle.h"
#include "display/FacePainter.h"

namespace ppm {
namespace {

// The window's 2-pixel margin, in the dark 3-D shadow colour, around the client area.
constexpr int BorderWidthPx = 2;
// The client size the window has until creation and activation replace it.
constexpr int DesignClientWidth = 483;
constexpr int DesignClientHeight = 201;

int FontPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

int PresentIntervalMs(const QWidget& widget) {
  const QScreen* screen = widget.screen();
  const double rate = screen != nullptr ? screen->refreshRate() : 60.0;
  return rate >= 20.0 ? static_cast<int>(std::lround(1000.0 / rate)) : 16;
}

}  // namespace

TForm1::TForm1(std::unique_ptr<WaveInput> device, std::unique_ptr<SettingsBackend> settingsStore)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      SettingsStore(std::move(settingsStore)),
      Device(std::move(device)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(DesignClientWidth + 2 * BorderWidthPx, DesignClientHeight + 2 * BorderWidthPx);

  Label2 = new ChannelLabel(QStringLiteral("A"), this);
  Label3 = new ChannelLabel(QStringLiteral("B"), this);
  MSbutton = new MSButton(this);
  connect(MSbutton, &QAbstractButton::clicked, this, [this] { MSButtonClick(); });

  Errors = std::make_unique<QtErrorReporter>([this] { StopDeliveries(); });
  CloseRequest = [this] { close(); };
  DecimalSeparator = QLocale::system().decimalPoint().toStdString();
}

TForm1::~TForm1() {
  StopDeliveries();
  Device.reset();
}

void TForm1::StopDeliveries() { DeliveriesOpen->store(false); }

void TForm1::ReportFatal(const std::string& text) { Errors->ShowError(text); }

void TForm1::FormCreate() {
  Settings.OnTop = true;
  Settings.ShowMS = true;
  Settings.Msix = true;
  MSMode = false;

  ReadSettings(Settings, *SettingsStore);
  ScaleGeometry(GeometryOf, Settings.MeterSize);

  const ControlPlacement placement = PlaceMeterControls(GeometryOf);
  const QPoint client(BorderWidthPx, BorderWidthPx);
  Label2->move(client + QPoint(placement.Label2.X, placement.Label2.Y));
  Label3->move(client + QPoint(placement.Label3.X, placement.Label3.Y));
  QFont labelFont(QStringLiteral("arial"));
  labelFont.setBold(true);
  labelFont.setPixelSize(std::max(1, FontPixels(placement.LabelFontSize)));
  for (ChannelLabel* label : {Label2, Label3}) {
    label->setFont(labelFont);
    label->adjustSize();
  }
  MSbutton->move(client + QPoint(placement.MSbutton.X, placement.MSbutton.Y));

  if (Settings.CalText.empty()) Settings.CalText = "-12";

  // The surface is the client area at the full height; a compact window shows its top part.
  SurfaceImage = QImage(std::max(1, GeometryOf.MeterWidth - 2 * BorderWidthPx),
                        std::max(1, GeometryOf.HeightFull - 2 * BorderWidthPx),
                        QImage::Format_RGB32);
  SurfaceImage.fill(Qt::black);
  Canvas = std::make_unique<QtMeterCanvas>(SurfaceImage);
  Presenter = std::make_unique<SurfacePresenter>(
      SurfaceImage, [this](const QRegion& region) { PresentSurface(region); },
      PresentIntervalMs(*this), this);

  ApplyHeight();
  setWindowTitle(QStringLiteral(" PPM"));
  NeedleStateOf = NeedleState{0, 0};

  std::weak_ptr<std::atomic<bool>> open = DeliveriesOpen;
  OpenCapture(
      CaptureStateOf, *Device,
      [this, open](std::unique_ptr<CaptureBuffer> buffer) {
        // Called on the device's thread: only hand the buffer to the GUI thread's queue.
        const auto flag = open.lock();
        if (flag && flag->load()) QCoreApplication::postEvent(this, new BufferEvent(std::move(buffer)));
      },
      *Errors);
}

void TForm1::SetDialog(TForm2* dialog) { Dialog = dialog; }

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
  resize(width(), Settings.ShowMS ? GeometryOf.HeightFull : GeometryOf.HeightCompact);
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
  setGeometry(Settings.StartLeft, Settings.StartTop, GeometryOf.MeterWidth, height());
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
  if (Dialog != nullptr) Dialog->ResetCalibrationField(Settings);
  PaintFace(*Canvas, GeometryOf, Tips, Table, width(), height());
  Canvas->TakeDrawnRegion();
  PresentSurface(Presenter->TakeAll());
}

void TForm1::RefreshTopmost() {
  QWindow* window = windowHandle();
  if (window == nullptr) return;
  // Restacks the shown window in place; QWidget::setWindowFlag would hide and show it again,
  // which exposes it and paints once more.
  if (window->flags().testFlag(Qt::WindowStaysOnTopHint) != Settings.OnTop) {
    window->setFlag(Qt::WindowStaysOnTopHint, Settings.OnTop);
  }
}

void TForm1::PresentSurface(const QRegion& surfaceRegion) {
  if (!surfaceRegion.isEmpty()) update(surfaceRegion.translated(BorderWidthPx, BorderWidthPx));
}

void TForm1::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect client(BorderWidthPx, BorderWidthPx, width() - 2 * BorderWidthPx,
                     height() - 2 * BorderWidthPx);
  const QRegion margin = QRegion(rect()).subtracted(QRegion(client));
  const QRegion dirtyMargin = event->region().intersected(margin);
  const QColor marginColour = palette().color(QPalette::Shadow);
  for (const QRect& r : dirtyMargin) painter.fillRect(r, marginColour);
  const QRegion surfacePart = event->region().intersected(QRegion(client));
  if (CopyIntoBackingImage(painter, surfacePart)) return;
  for (const QRect& r : surfacePart) {
    painter.drawImage(r.topLeft(), SurfaceImage, r.translated(-BorderWidthPx, -BorderWidthPx));
  }
}

bool TForm1::CopyIntoBackingImage(QPainter& painter, const QRegion& region) const {
  // Qt's raster engine hands an image copy of more than a few rows to its thread pool, which
  // wakes two more threads for every present. Where the window's backing store is a plain 32-bit
  // image at the window's own scale, the rows are copied here instead, bit for bit the same.
  QPaintDevice* device = painter.paintEngine() != nullptr ? painter.paintEngine()->paintDevice() : nullptr;
  if (device == nullptr || device->devType() != QInternal::Image) return false;
  auto* target = static_cast<QImage*>(device);
  const QImage::Format format = target->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) return false;
  const QTransform transform = painter.deviceTransform();
  if (transform.type() > QTransform::TxTranslate || target->devicePixelRatio() != 1.0) return false;
  const QPoint offset(static_cast<int>(transform.dx()), static_cast<int>(transform.dy()));
  for (const QRect& r : region) {
    const QRect to = r.translated(offset);
    const QRect from = r.translated(-BorderWidthPx, -BorderWidthPx);
    if (!target->rect().contains(to) || !SurfaceImage.rect().contains(from)) return false;
  }
  for (const QRect& r : region) {
    const QRect to = r.translated(offset);
    const QRect from = r.translated(-BorderWidthPx, -BorderWidthPx);
    const auto bytes = static_cast<std::size_t>(r.width()) * 4;
    for (int row = 0; row < r.height(); ++row) {
      std::memcpy(target->scanLine(to.top() + row) + static_cast<qsizetype>(to.left()) * 4,
                  SurfaceImage.constScanLine(from.top() + row) + static_cast<qsizetype>(from.left()) * 4,
                  bytes);
    }
  }
  return true;
}

void TForm1::MMWimData(std::unique_ptr<CaptureBuffer> buffer) {
  if (!DeliveriesOpen->load()) return;  // a fatal box is on screen; the buffer goes with it
  MeteringContext context{CaptureStateOf, *Errors,        *Dialog, *Canvas, GeometryOf,
                          Table,          NeedleStateOf, Tips,    Hold,    CloseRequest,
                          MSMode,         Settings.Msix, DecimalSeparator};
  try {
    ppm::MMWimData(context, std::move(buffer));
  } catch (const std::exception& error) {
    ShowDefaultErrorBox(QString::fromStdString(error.what()));
  }
  Presenter->AddDrawn(Canvas->TakeDrawnRegion());
}

void TForm1::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Dragging = true;
    DragOffset = QCursor::pos() - pos();
  } else if (event->button() == Qt::RightButton) {
    RunSettingsDialog();
  }
}

void TForm1::mouseMoveEvent(QMouseEvent*) {
  if (!Dragging) return;
  move(QCursor::pos() - DragOffset);
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Dragging = false;
}

void TForm1::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) FormDblClick();
}

void TForm1::FormDblClick() {
  Settings.ShowMS = !Settings.ShowMS;
  ApplyHeight();
}

void TForm1::MSButtonClick() {
  MSMode = !MSMode;
  Label2->setText(MSMode ? QStringLiteral("M") : QStringLiteral("A"));
  Label3->setText(MSMode ? QStringLiteral("S") : QStringLiteral("B"));
  // The face is repainted at once, inside the click.
  PaintPending = false;
  FormPaint();
}

void TForm1::RunSettingsDialog() {
  Dialog->FillDialog(Settings);
  if (Dialog->ShowModal() == mrOk) {
    try {
      Dialog->ReadDialog(Settings);
    } catch (const std::exception& error) {
      ShowDefaultErrorBox(QString::fromStdString(error.what()));
      return;
    }
    ApplyHeight();
    DrawNumbers(*Canvas, GeometryOf, GeometryOf.PivotAX, GeometryOf.PivotY);
    DrawNumbers(*Canvas, GeometryOf, GeometryOf.PivotAX + GeometryOf.PivotBOffset, GeometryOf.PivotY);
    DrawBevel(*Canvas, GeometryOf);
    Presenter->AddDrawn(Canvas->TakeDrawnRegion());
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

bool TForm1::FormCloseQuery() { return CaptureCloseQuery(CaptureStateOf); }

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
