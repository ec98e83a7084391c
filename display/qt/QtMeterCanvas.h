#pragma once
// The meter window's surface as a MeterCanvas: QPainter on the window's QImage, without smoothing,
// in copy mode. The drawing state (pen, brush, font, current point, clip) lives here, apart from the
// image, and carries over between every drawing. Called on the GUI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "display/qt/ShapeSpanCache.h"
#include "display/MeterCanvas.h"

namespace ppm {

class QtMeterCanvas final : public MeterCanvas {
 public:
  // Cached remembers the pixels of each line and disc the first time it is drawn and writes them
  // straight into the image on later drawings, the same pixels as Plain, which draws every shape
  // with QPainter (kept as the reference the cached drawing is checked against).
  enum class Drawing { Cached, Plain };

  // surface is owned by the window and must outlive the canvas; it is drawn into at once. It
  // should be Format_RGB32: another format is converted to it at the first drawing, because the
  // remembered shapes are written as 32-bit pixels.
  explicit QtMeterCanvas(QImage& surface, Drawing drawing = Drawing::Cached);
  ~QtMeterCanvas() override;
  QtMeterCanvas(const QtMeterCanvas&) = delete;
  QtMeterCanvas& operator=(const QtMeterCanvas&) = delete;

  void SetPenColor(Colour colour) override;
  void SetPenWidth(std::int32_t widthPx) override;
  void SetPenStyle(PenStyle style) override;
  void SetBrushColor(Colour colour) override;
  void SetFontName(std::string_view name) override;
  void SetFontSize(std::int32_t points) override;
  void SetFontColor(Colour colour) override;
  void MoveTo(std::int32_t x, std::int32_t y) override;
  void LineTo(std::int32_t x, std::int32_t y) override;
  void Polygon(std::span<const Point> points) override;
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  std::int32_t TextWidth(std::string_view text) override;
  std::int32_t TextHeight() override;
  void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  // Written straight into the surface's rows, with no image made of the picture.
  void DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  std::span<const std::uint32_t> rgb) override;
  void SetClipRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void ClearClip() override;
  void EndBufferDrawing() override;

  // Everything drawn since the last call (the bounding rectangles of the drawings, within the
  // clip and the image), and forgets it: what the window has to present.
  QRegion TakeDrawnRegion();
  // The rectangles drawn since the last take, as drawn (no region formed of them); valid until
  // the next drawing. ForgetDrawn starts the next gathering.
  std::span<const QRect> DrawnRects();
  void ForgetDrawn() { Drawn.clear(); }

  // Ends the painter on the surface; the next drawing begins it again. The canvas does this itself
  // when it is destroyed and when it finds the surface's pixel buffer replaced; a caller needs it
  // only to hand the image, unpainted, to code that begins a painter of its own.
  void Release();

 private:
  struct PainterState;  // what is set on a painter, so that only changes reach it

  bool BindSurface();
  void SyncTarget();
  QRect ClipOrImage() const;
  void Draw(ShapeKind kind, const QRect& box, QPoint from, QPoint to);
  void DrawPlain(ShapeKind kind, const QRect& box, QPoint from, QPoint to);
  const ShapeRuns* RunsOf(const ShapeKey& key, const QRect& reach, QPoint from, QPoint to,
                          ShapeRuns& uncached);
  void Replay(const ShapeRuns& runs);
  void Touch(const QRect& rect);

  // A line or disc of a clipped run, with what decides its pixels and their colours.
  struct RunShape {
    ShapeKey Key;
    QRect Reach;
    QPoint From, To;
    std::int32_t PenWidthPx = 1;
    QRgb Pen = 0;
    QRgb Brush = 0;
    // The same pixels in the same colours (a line has no use for the brush).
    bool SameDrawing(const RunShape& other) const {
      return Key == other.Key && Pen == other.Pen &&
             (Key.Kind != ShapeKind::Ellipse || Brush == other.Brush);
    }
  };
  void DrawCached(const RunShape& shape);
  void DrawHeld();
  void EndRun();
  void Overdraw(const QRect& reach);
  void Disturb();

  QImage& Surface;
  const Drawing Mode;

  QRgb PenPixel = 0xFF000000u;  // the program starts with a black one-pixel pen
  std::int32_t PenWidthPx = 1;
  QRgb BrushPixel = 0xFFFFFFFFu;  // and a white brush
  std::string FontName;
  std::int32_t FontSizePt = 0;
  QRgb FontPixel = 0xFF000000u;
  // A text's advance and its ink (relative to its baseline at x 0) in its font, for the texts
  // drawn in it lately. Each takes a shaping of the text, as long as drawing it: the loudness
  // strip's figures come back again and again, and would be shaped three times per drawing.
  //
  // And the pixels it sets. The meter's text is unsmoothed, one colour on its box, so a text
  // whose ink keeps within its cell is the box with the same runs of the font colour wherever
  // and in whatever colours it is drawn: written straight into the image, they take a
  // microsecond. Through QPainter a loudness figure takes some 60 microseconds in the running
  // meter, which finds the text engine's code and tables cold at every figure.
  struct TextRun {
    std::int16_t Y = 0;   // from the cell's top
    std::int16_t X1 = 0;  // from the cell's left: the first pixel
    std::int16_t X2 = 0;  // one past the last
  };
  enum class TextPixels : std::uint8_t {
    Unread,   // not drawn yet by the cached drawing
    Runs,     // in Runs
    Painted,  // not read (ink outside its cell, a third colour, too large): drawn by QPainter
  };
  struct TextBox {
    int Advance = 0;
    QRect Ink;
    TextPixels Pixels = TextPixels::Unread;
    std::vector<TextRun> Runs;
  };
  // Found by the text as the panels hand it over, with no string made of it: the cycle draws a
  // figure or two every 100 ms and must take nothing from the heap for one it has drawn before.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  // One font of FontName and FontSizePt, made when a text first needs it (making a font costs
  // more than drawing a short text with it), and the boxes of its texts. Each panel keeps to a
  // font of its own (the strip's, the readouts', the correlation meter's): a buffer that draws in
  // two of them forgets neither's texts.
  struct FontFace {
    FontFace(std::string_view name, std::int32_t sizePt, const QFont& font)
        : Name(name), SizePt(sizePt), Font(font), Metrics(Font) {}
    std::string Name;
    std::int32_t SizePt;
    QFont Font;
    QFontMetrics Metrics;
    std::unordered_map<std::string, TextBox, TextHash, std::equal_to<>> Boxes;
  };
  static constexpr std::size_t MostFaces = 8;  // beyond that, start again
  std::vector<std::unique_ptr<FontFace>> Faces;
  FontFace* Face = nullptr;                // FontName's at FontSizePt, once a text asked for it
  const FontFace* TargetFace = nullptr;    // the font on the painter on the surface
  const FontFace* ScratchFace = nullptr;   // and on the scratch's
  FontFace& CurrentFace();
  TextBox& BoxOf(std::string_view text);
  void DrawTextPainted(const QRect& cell, int baseline, std::string_view text);
  void WriteTextRuns(const QRect& cell, const TextBox& box);
  void ReadTextRuns(std::string_view text, TextBox& box);
  QPoint Current;
  std::optional<QRect> Clip;

  QPainter Target;
  const uchar* BoundBits = nullptr;
  QSize BoundSize;
  std::unique_ptr<PainterState> TargetState;

  // The mask shapes are rendered into once, the size of the surface, so that QPainter clips and
  // rasterises them exactly as it would on the surface.
  // A text's pixels are found there too.
  QImage Scratch;
  QPainter ScratchPainter;
  std::unique_ptr<PainterState> ScratchState;
  void PrepareScratch();
  ShapeSpanCache Cache;

  static constexpr std::size_t MaxDrawnRects = 256;
  std::vector<QRect> Drawn;  // what was drawn since the last TakeDrawnRegion

  // The lines and discs up to an EndBufferDrawing: a buffer's drawing (the lamps that change, both
  // needles erased, the ticks, both needles drawn again, in the needles' clip). Each overwrites a
  // fixed set of pixels with one colour, so a run that repeats the last one exactly, on pixels
  // nothing has drawn over since, leaves every pixel as it is: needles at rest. A run on what the
  // last one left is held back until it ends or its drawing is asked for; then only the shapes
  // that the differing ones reach are drawn, in order (DrawHeld): nothing for a repeat (nothing
  // to present), and for a moving needle its lines and the ticks near them, not the ticks it
  // does not come near. A text, rectangle or polygon keeps this only while its reach misses the
  // bounds of the last run and of the run under way (MeterCanvas states the rule).
  static constexpr std::size_t MaxRunShapes = 256;  // a buffer's drawing holds 24
  bool RunPure = true;        // only lines and discs so far: the run can stand for the next one
  bool LastRunStands = false;  // the surface holds what LastRun left, nothing drawn over it since
  bool RunOnLastRun = false;   // LastRunStands as the run under way began
  std::size_t Held = 0;       // the run's first shapes, not drawn yet
  std::vector<RunShape> Run;
  std::vector<RunShape> LastRun;
  std::vector<QRect> Dirty;  // DrawHeld's: what the changed shapes reach, kept for its storage
  std::optional<QRect> LastRunBounds;  // around the reach of its shapes, once asked for
};

}  // namespace ppm
