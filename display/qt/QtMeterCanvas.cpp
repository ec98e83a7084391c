#include "display/qt/QtMeterCanvas.h"

#include <algorithm>
#include <utility>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPolygon>

#include "display/qt/CanvasRaster.h"
#include "display/qt/RectUnion.h"
#include "display/FontSize.h"

namespace ppm {

namespace {

// The scratch mask's two inks, told apart when its pixels are read back; 0 is "not set".
constexpr QRgb ScratchPen = 0xFFFF0000u;
constexpr QRgb ScratchBrush = 0xFF00FF00u;

void PrepareForMeter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
}

bool IsDirect32Bit(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

struct QtMeterCanvas::PainterState {
  std::optional<QRgb> PenPixel;
  std::int32_t PenWidthPx = 0;
  std::optional<QRgb> BrushPixel;
  bool ClipKnown = false;
  std::optional<QRect> Clip;

  void SyncPen(QPainter& painter, QRgb pixel, std::int32_t widthPx) {
    if (PenPixel == pixel && PenWidthPx == widthPx) return;
    ApplyPen(painter, pixel, widthPx);
    PenPixel = pixel;
    PenWidthPx = widthPx;
  }
  void SyncBrush(QPainter& painter, QRgb pixel) {
    if (BrushPixel == pixel) return;
    painter.setBrush(QColor::fromRgb(pixel));
    BrushPixel = pixel;
  }
  void SyncClip(QPainter& painter, const std::optional<QRect>& clip) {
    if (ClipKnown && Clip == clip) return;
    if (clip) {
      painter.setClipRect(*clip);
    } else {
      painter.setClipping(false);
    }
    ClipKnown = true;
    Clip = clip;
  }
};

QtMeterCanvas::QtMeterCanvas(QImage& surface, Drawing drawing)
    : Surface(surface),
      Mode(drawing),
      TargetState(std::make_unique<PainterState>()),
      ScratchState(std::make_unique<PainterState>()) {
  // The runs and what their changes reach, at their largest, so that no buffer allocates them.
  Run.reserve(MaxRunShapes);
  LastRun.reserve(MaxRunShapes);
  Dirty.reserve(3 * MaxRunShapes);
}

QtMeterCanvas::~QtMeterCanvas() {
  if (ScratchPainter.isActive()) ScratchPainter.end();
  Release();
}

void QtMeterCanvas::Release() {
  if (Target.isActive()) Target.end();
  BoundBits = nullptr;
  // Whoever paints on the image now may change what the last run left.
  LastRunStands = false;
}

bool QtMeterCanvas::BindSurface() {
  if (Surface.isNull()) return false;
  if (Target.isActive() && Surface.constBits() == BoundBits && Surface.size() == BoundSize) {
    return true;
  }
  Release();
  // Pixels are written straight into 32-bit rows; any other surface is brought to RGB32 once.
  if (!IsDirect32Bit(Surface.format())) Surface.convertTo(QImage::Format_RGB32);
  Surface.bits();  // a shared image is detached now, not under an active painter
  if (!Target.begin(&Surface)) return false;
  PrepareForMeter(Target);
  BoundBits = Surface.constBits();
  *TargetState = PainterState{};
  TargetFace = nullptr;
  // A new pixel buffer holds nothing the last run drew.
  LastRunStands = false;
  if (Surface.size() != BoundSize) {
    BoundSize = Surface.size();
    if (ScratchPainter.isActive()) ScratchPainter.end();
    Scratch = QImage();
    Cache.Clear();
  }
  return true;
}

void QtMeterCanvas::SyncTarget() {
  TargetState->SyncPen(Target, PenPixel, PenWidthPx);
  TargetState->SyncBrush(Target, BrushPixel);
  TargetState->SyncClip(Target, Clip);
}

QRect QtMeterCanvas::ClipOrImage() const {
  return Clip ? (*Clip & Surface.rect()) : Surface.rect();
}

void QtMeterCanvas::Touch(const QRect& rect) {
  // A needle that stays is erased and drawn back along one line: the same rectangle twice.
  if (rect.isEmpty() || std::find(Drawn.begin(), Drawn.end(), rect) != Drawn.end()) return;
  if (Drawn.size() == MaxDrawnRects) {
    // Nobody has asked for a while: one rectangle around everything still covers it all.
    QRect all = rect;
    for (const QRect& drawn : Drawn) all |= drawn;
    Drawn.assign(1, all);
    return;
  }
  Drawn.push_back(rect);
}

std::span<const QRect> QtMeterCanvas::DrawnRects() {
  // What goes to the screen now must be drawn now.
  DrawHeld();
  return Drawn;
}

QRegion QtMeterCanvas::TakeDrawnRegion() {
  DrawHeld();
  QRegion region = UnionOf(Drawn);
  Drawn.clear();
  return region;
}

void QtMeterCanvas::SetPenColor(Colour colour) { PenPixel = PixelOf(colour); }
void QtMeterCanvas::SetPenWidth(std::int32_t widthPx) { PenWidthPx = widthPx; }
void QtMeterCanvas::SetPenStyle(PenStyle) {}
void QtMeterCanvas::SetBrushColor(Colour colour) { BrushPixel = PixelOf(colour); }
void QtMeterCanvas::SetFontName(std::string_view name) {
  if (name == FontName) return;
  FontName = name;
  Face = nullptr;
}
void QtMeterCanvas::SetFontSize(std::int32_t points) {
  if (points == FontSizePt) return;
  FontSizePt = points;
  Face = nullptr;
}
void QtMeterCanvas::SetFontColor(Colour colour) { FontPixel = PixelOf(colour); }
void QtMeterCanvas::MoveTo(std::int32_t x, std::int32_t y) { Current = QPoint(x, y); }

void QtMeterCanvas::LineTo(std::int32_t x, std::int32_t y) {
  const QPoint from = Current;
  Current = QPoint(x, y);
  Draw(ShapeKind::Line, QRect(), from, Current);
}

void QtMeterCanvas::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const QRect box = NormalisedRect(x1, y1, x2, y2);
  if (box.isEmpty()) return;
  Draw(ShapeKind::Ellipse, box, QPoint(), QPoint());
}

void QtMeterCanvas::Draw(ShapeKind kind, const QRect& box, QPoint from, QPoint to) {
  if (!BindSurface()) return;
  const QRect reach =
      (kind == ShapeKind::Line ? LineReach(from, to, PenWidthPx) : EllipseReach(box, PenWidthPx)) &
      ClipOrImage();
  if (Mode == Drawing::Plain) {
    Disturb();
    DrawPlain(kind, box, from, to);
    Touch(reach);
    return;
  }
  RunShape shape;
  shape.Reach = reach;
  shape.From = from;
  shape.To = to;
  shape.PenWidthPx = PenWidthPx;
  shape.Pen = PenPixel;
  shape.Brush = BrushPixel;
  ShapeKey& key = shape.Key;
  key.Kind = kind;
  key.PenWidthPx = IsOnePixelPen(PenWidthPx) ? 1 : PenWidthPx;
  if (kind == ShapeKind::Line) {
    key.X1 = from.x();
    key.Y1 = from.y();
    key.X2 = to.x();
    key.Y2 = to.y();
  } else {
    key.X1 = box.left();
    key.Y1 = box.top();
    key.X2 = box.right();
    key.Y2 = box.bottom();
  }
  if (Clip) {
    key.Clipped = true;
    key.ClipX1 = Clip->left();
    key.ClipY1 = Clip->top();
    key.ClipX2 = Clip->right();
    key.ClipY2 = Clip->bottom();
  }
  // A run that cannot stand for the next one is not kept; nor is one that never ends.
  if (RunPure && Run.size() == MaxRunShapes) Disturb();
  if (!RunPure) {
    DrawCached(shape);
    return;
  }
  if (Run.empty()) RunOnLastRun = LastRunStands;
  Run.push_back(shape);
  // On what the last run left, the run is held until it ends or its drawing is asked for.
  if (RunOnLastRun && Held == Run.size() - 1) {
    ++Held;
    return;
  }
  DrawHeld();
  DrawCached(shape);
}

// One remembered shape with the pen, brush and width it was given.
void QtMeterCanvas::DrawCached(const RunShape& shape) {
  const std::int32_t width = std::exchange(PenWidthPx, shape.PenWidthPx);
  const QRgb pen = std::exchange(PenPixel, shape.Pen);
  const QRgb brush = std::exchange(BrushPixel, shape.Brush);
  ShapeRuns uncached;
  const ShapeRuns* runs = Cache.Find(shape.Key);
  if (runs == nullptr) runs = RunsOf(shape.Key, shape.Reach, shape.From, shape.To, uncached);
  Replay(*runs);
  for (const QRect& band : runs->Bands) Touch(band);
  PenWidthPx = width;
  PenPixel = pen;
  BrushPixel = brush;
}

// The run's held shapes, drawn now where they change a pixel: the run has ended, or what was
// drawn is asked for. Every shape sets its pixels to its colours, so a pixel shows the last shape
// that covers it. The held shapes begin on what the last run left: where no shape differs from
// its place in the last run (nor stands beyond the held ones there), a pixel is covered by the
// same shapes in the same order as then, and already shows what they make of it. Only what the
// changed shapes reach is drawn again: every held shape that reaches into it, in order, and then
// what reaches into those (a later shape over an earlier one drawn again must cover it again).
void QtMeterCanvas::DrawHeld() {
  if (Held == 0) return;
  Dirty.clear();
  for (std::size_t i = 0; i < Held; ++i) {
    if (i < LastRun.size() && LastRun[i].SameDrawing(Run[i])) continue;
    Dirty.push_back(Run[i].Reach);
    if (i < LastRun.size()) Dirty.push_back(LastRun[i].Reach);
  }
  for (std::size_t i = Held; i < LastRun.size(); ++i) Dirty.push_back(LastRun[i].Reach);
  for (std::size_t i = 0; i < Held && !Dirty.empty(); ++i) {
    const QRect& reach = Run[i].Reach;
    const auto reaches = [&reach](const QRect& dirty) { return dirty.intersects(reach); };
    if (std::none_of(Dirty.begin(), Dirty.end(), reaches)) continue;
    DrawCached(Run[i]);
    Dirty.push_back(reach);
  }
  Held = 0;
  // The surface now holds part of the run over the last one: nothing more is held in this run.
  LastRunStands = false;
}

void QtMeterCanvas::EndRun() {
  // A run that repeats the last one exactly, on what it left, draws nothing at all.
  DrawHeld();
  if (RunPure) {
    std::swap(LastRun, Run);
    LastRunBounds.reset();
    LastRunStands = true;
  }
  Run.clear();
  RunPure = true;
}

// A drawing that is no line or disc of a run, about to change the pixels within reach. Beside the
// shapes of the last run and of the run under way it changes none of theirs, and either can still
// stand for the next one (a readout in the label strip); over them, it disturbs.
void QtMeterCanvas::Overdraw(const QRect& reach) {
  if (Mode == Drawing::Plain) {
    Disturb();
    return;
  }
  // The bounds are formed here, not as the shapes are drawn: most buffers draw nothing else.
  const auto boundsOf = [](const std::vector<RunShape>& shapes) {
    QRect bounds;
    for (const RunShape& shape : shapes) bounds |= shape.Reach;
    return bounds;
  };
  if (LastRunStands && !LastRunBounds) LastRunBounds = boundsOf(LastRun);
  if (reach.intersects(boundsOf(Run)) || (LastRunStands && reach.intersects(*LastRunBounds))) {
    Disturb();
  }
}

// What the surface holds is no longer what the last run left, and a run under way can no longer
// stand for the next one.
void QtMeterCanvas::Disturb() {
  DrawHeld();
  Run.clear();
  RunPure = false;
  LastRunStands = false;
}

void QtMeterCanvas::DrawPlain(ShapeKind kind, const QRect& box, QPoint from, QPoint to) {
  SyncTarget();
  if (kind == ShapeKind::Line) {
    RenderLine(Target, Surface, ClipOrImage(), PenWidthPx, from, to, PenPixel);
  } else {
    RenderEllipse(Target, box);
  }
}

void QtMeterCanvas::PrepareScratch() {
  if (Scratch.isNull()) {
    Scratch = QImage(Surface.size(), QImage::Format_ARGB32_Premultiplied);
    Scratch.fill(0);
  }
  if (!ScratchPainter.isActive()) {
    ScratchPainter.begin(&Scratch);
    PrepareForMeter(ScratchPainter);
    *ScratchState = PainterState{};
    ScratchFace = nullptr;
  }
}

const ShapeRuns* QtMeterCanvas::RunsOf(const ShapeKey& key, const QRect& reach, QPoint from,
                                       QPoint to, ShapeRuns& uncached) {
  PrepareScratch();
  ScratchState->SyncPen(ScratchPainter, ScratchPen, PenWidthPx);
  ScratchState->SyncBrush(ScratchPainter, ScratchBrush);
  ScratchState->SyncClip(ScratchPainter, Clip);
  if (key.Kind == ShapeKind::Line) {
    RenderLine(ScratchPainter, Scratch, ClipOrImage(), PenWidthPx, from, to, ScratchPen);
  } else {
    RenderEllipse(ScratchPainter, QRect(QPoint(key.X1, key.Y1), QPoint(key.X2, key.Y2)));
  }

  // Read the shape back as runs and leave the scratch clear for the next one.
  ShapeRuns runs;
  for (int y = reach.top(); y <= reach.bottom(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(Scratch.scanLine(y));
    int x = reach.left();
    while (x <= reach.right()) {
      const QRgb ink = row[x];
      if (ink == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x <= reach.right() && row[x] == ink) row[x++] = 0;
      runs.Runs.push_back(PixelRun{y, start, x, ink == ScratchBrush ? Ink::Brush : Ink::Pen});
    }
  }
  MeasureRuns(runs);
  if (runs.Runs.size() > ShapeSpanCache::MaxRuns) {
    uncached = std::move(runs);
    return &uncached;
  }
  return &Cache.Insert(key, std::move(runs));
}

void QtMeterCanvas::Replay(const ShapeRuns& runs) {
  uchar* const bits = Surface.bits();
  const qsizetype bytesPerLine = Surface.bytesPerLine();
  for (const PixelRun& run : runs.Runs) {
    QRgb* const row = reinterpret_cast<QRgb*>(bits + run.Y * bytesPerLine);
    std::fill(row + run.X1, row + run.X2, run.Colour == Ink::Pen ? PenPixel : BrushPixel);
  }
}

void QtMeterCanvas::Polygon(std::span<const Point> points) {
  if (points.empty() || !BindSurface()) return;
  QPolygon polygon;
  for (const Point& point : points) polygon << QPoint(point.X, point.Y);
  const std::int32_t margin = std::max(PenWidthPx, 1) / 2 + 2;
  const QRect reach =
      polygon.boundingRect().adjusted(-margin, -margin, margin, margin) & ClipOrImage();
  Overdraw(reach);
  SyncTarget();
  Target.drawPolygon(polygon);
  Touch(reach);
}

void QtMeterCanvas::FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const QRect rect = NormalisedRect(x1, y1, x2, y2);
  if (rect.isEmpty() || !BindSurface()) return;
  const QRect reach = rect & ClipOrImage();
  Overdraw(reach);
  TargetState->SyncClip(Target, Clip);
  Target.fillRect(rect, QColor::fromRgb(BrushPixel));
  Touch(reach);
}

void QtMeterCanvas::DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, std::span<const std::uint32_t> rgb) {
  if (width <= 0 || height <= 0) return;
  const auto columns = static_cast<std::size_t>(width);
  if (rgb.size() / columns < static_cast<std::size_t>(height) || !BindSurface()) return;
  const QRect reach = QRect(x, y, width, height) & ClipOrImage();
  if (reach.isEmpty()) return;
  Overdraw(reach);
  // The surface is 32-bit (BindSurface): each pixel is the picture's, made opaque.
  uchar* const bits = Surface.bits();
  const qsizetype bytesPerLine = Surface.bytesPerLine();
  const auto count = static_cast<std::size_t>(reach.width());
  for (int row = reach.top(); row <= reach.bottom(); ++row) {
    const std::uint32_t* from =
        rgb.data() + static_cast<std::size_t>(row - y) * columns +
        static_cast<std::size_t>(reach.left() - x);
    QRgb* const to = reinterpret_cast<QRgb*>(bits + row * bytesPerLine) + reach.left();
    for (std::size_t i = 0; i < count; ++i) to[i] = 0xFF000000u | from[i];
  }
  Touch(reach);
}

QtMeterCanvas::FontFace& QtMeterCanvas::CurrentFace() {
  if (Face != nullptr) return *Face;
  for (const std::unique_ptr<FontFace>& known : Faces) {
    if (known->Name == FontName && known->SizePt == FontSizePt) {
      Face = known.get();
      return *Face;
    }
  }
  if (Faces.size() >= MostFaces) {
    Faces.clear();
    TargetFace = nullptr;
    ScratchFace = nullptr;
  }
  QFont font = FontName.empty() ? QGuiApplication::font() : QFont(QString::fromStdString(FontName));
  font.setPixelSize(FontPixelSize(FontSizePt));
  font.setStyleStrategy(QFont::NoAntialias);
  Faces.push_back(std::make_unique<FontFace>(FontName, FontSizePt, font));
  Face = Faces.back().get();
  return *Face;
}

QtMeterCanvas::TextBox& QtMeterCanvas::BoxOf(std::string_view text) {
  // Some hundreds of texts (the loudness figures of a programme, under a kilobyte each with their
  // runs at the meter's usual sizes); beyond that start again rather than grow all day.
  constexpr std::size_t MostTexts = 2048;
  FontFace& face = CurrentFace();
  const auto known = face.Boxes.find(text);
  if (known != face.Boxes.end()) return known->second;
  if (face.Boxes.size() >= MostTexts) face.Boxes.clear();
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  TextBox box;
  box.Advance = face.Metrics.horizontalAdvance(string);
  box.Ink = face.Metrics.boundingRect(string);
  return face.Boxes.emplace(std::string(text), std::move(box)).first->second;
}

std::int32_t QtMeterCanvas::TextWidth(std::string_view text) { return BoxOf(text).Advance; }

std::int32_t QtMeterCanvas::TextHeight() { return CurrentFace().Metrics.height(); }

void QtMeterCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  if (!BindSurface()) return;
  TextBox& box = BoxOf(text);
  const QFontMetrics& metrics = CurrentFace().Metrics;
  // The opaque box is the text's cell: its advance wide and the font's full height tall.
  const QRect cell(x, y, box.Advance, metrics.height());
  const QRect ink = box.Ink.translated(x, y + metrics.ascent());
  const QRect reach = (cell | ink) & ClipOrImage();
  Overdraw(reach);
  if (Mode == Drawing::Cached && box.Pixels == TextPixels::Unread) ReadTextRuns(text, box);
  // The runs stand for a drawing only where no clip or image edge cuts the cell.
  if (box.Pixels == TextPixels::Runs && !cell.isEmpty() && ClipOrImage().contains(cell)) {
    WriteTextRuns(cell, box);
  } else {
    DrawTextPainted(cell, y + metrics.ascent(), text);
  }
  Touch(reach);
}

void QtMeterCanvas::DrawTextPainted(const QRect& cell, int baseline, std::string_view text) {
  TargetState->SyncClip(Target, Clip);
  Target.fillRect(cell, QColor::fromRgb(BrushPixel));
  FontFace& face = CurrentFace();
  if (TargetFace != &face) {
    Target.setFont(face.Font);
    TargetFace = &face;
  }
  Target.setPen(QColor::fromRgb(FontPixel));
  TargetState->PenPixel.reset();
  Target.drawText(QPoint(cell.left(), baseline),
                  QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void QtMeterCanvas::WriteTextRuns(const QRect& cell, const TextBox& box) {
  uchar* const bits = Surface.bits();
  const qsizetype bytesPerLine = Surface.bytesPerLine();
  const auto rowAt = [&](int y) {
    return reinterpret_cast<QRgb*>(bits + y * bytesPerLine) + cell.left();
  };
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    std::fill(rowAt(y), rowAt(y) + cell.width(), BrushPixel);
  }
  for (const TextRun& run : box.Runs) {
    QRgb* const row = rowAt(cell.top() + run.Y);
    std::fill(row + run.X1, row + run.X2, FontPixel);
  }
}

// The pixels text sets in the font, found by drawing it once in the scratch's pen, clipped to its
// cell with a margin of half the font's height all round, near the scratch's top left corner
// (the pixels do not depend on where the text stands). The runs are read and the scratch left
// clear, as a shape's. Ink outside the cell, ink that may go on past the margin, or a third
// colour (a font the engine smooths all the same) keeps the text painted, as does a scratch too
// small for it.
void QtMeterCanvas::ReadTextRuns(std::string_view text, TextBox& box) {
  constexpr int LargestRun = 32767;  // a TextRun's coordinates are 16-bit
  FontFace& face = CurrentFace();
  const QFontMetrics& metrics = face.Metrics;
  box.Pixels = TextPixels::Painted;
  const int margin = std::max(2, metrics.height() / 2);
  const QRect cell(margin, margin, box.Advance, metrics.height());
  const QRect around = cell.marginsAdded(QMargins(margin, margin, margin, margin));
  if (cell.isEmpty() || around.right() > LargestRun || around.bottom() > LargestRun) return;
  PrepareScratch();
  if (!Scratch.rect().contains(around)) return;
  ScratchState->SyncClip(ScratchPainter, around);
  if (ScratchFace != &face) {
    ScratchPainter.setFont(face.Font);
    ScratchFace = &face;
  }
  ScratchPainter.setPen(QColor::fromRgba(ScratchPen));
  ScratchState->PenPixel.reset();
  ScratchPainter.drawText(QPoint(cell.left(), cell.top() + metrics.ascent()),
                          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));

  bool oneColourInCell = true;
  std::vector<TextRun> runs;
  for (int y = around.top(); y <= around.bottom(); ++y) {
    QRgb* const row = reinterpret_cast<QRgb*>(Scratch.scanLine(y));
    int x = around.left();
    while (x <= around.right()) {
      if (row[x] == 0) {
        ++x;
        continue;
      }
      if (row[x] != ScratchPen) {
        oneColourInCell = false;
        row[x++] = 0;
        continue;
      }
      const int start = x;
      while (x <= around.right() && row[x] == ScratchPen) row[x++] = 0;
      if (!cell.contains(QRect(start, y, x - start, 1))) {
        oneColourInCell = false;
      } else if (oneColourInCell) {
        runs.push_back(TextRun{static_cast<std::int16_t>(y - cell.top()),
                               static_cast<std::int16_t>(start - cell.left()),
                               static_cast<std::int16_t>(x - cell.left())});
      }
    }
  }
  if (!oneColourInCell) return;
  box.Runs = std::move(runs);
  box.Pixels = TextPixels::Runs;
}

void QtMeterCanvas::SetClipRect(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                std::int32_t y2) {
  Clip = NormalisedRect(x1, y1, x2, y2);
}

void QtMeterCanvas::ClearClip() { Clip.reset(); }

void QtMeterCanvas::EndBufferDrawing() { EndRun(); }

}  // namespace ppm
