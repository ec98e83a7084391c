#pragma once
// A MeterCanvas that draws nothing: it keeps the drawing state as the real canvas does and records
// every operation together with the state it ran with, so a test can check order and carry-over.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "display/MeterCanvas.h"

namespace ppm::test {

struct CanvasState {
  Colour PenColour = 0x000000;  // the program starts with a black one-pixel pen
  std::int32_t PenWidthPx = 1;
  Colour BrushColour = 0xFFFFFF;  // and a white brush
  std::string FontName = "default";
  std::int32_t FontSizePt = 0;
  Colour FontColour = 0x000000;
  Point Current{};
  std::optional<std::array<std::int32_t, 4>> Clip;
  friend bool operator==(const CanvasState&, const CanvasState&) = default;
};

enum class Op { SetPenColor, SetPenWidth, SetPenStyle, SetBrushColor, SetFontName, SetFontSize,
                SetFontColor, MoveTo, LineTo, Polygon, Ellipse, TextOut, FillRect, DrawPixels,
                SetClipRect, ClearClip };

struct Recorded {
  Op Kind;
  std::vector<std::int32_t> Args;  // coordinates, widths or colours, in call order
  std::string Text;                // TextOut's text, SetFontName's name
  CanvasState Before;              // the state the operation ran with
};

class RecordingCanvas : public MeterCanvas {
 public:
  CanvasState State;
  std::vector<Recorded> Log;
  // The EndBufferDrawing calls, kept apart from the log since the call draws nothing and changes
  // no state: how many, and the log's size at the last one (what the log held then was drawn
  // before it). Two counts, so that an hour of buffers keeps nothing per buffer.
  std::size_t BufferEnds = 0;
  std::size_t LogSizeAtBufferEnd = 0;

  // The drawing operations only (lines, fills, text, clip changes), without the state setters.
  std::vector<Recorded> Drawings() const;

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
  // Every character (a UTF-8 code point) as wide as TextWidthPerCharacterPx, whatever the font:
  // a figure a test can work with. A question, not a drawing: nothing is recorded.
  std::int32_t TextWidth(std::string_view text) override;
  static constexpr std::int32_t TextWidthPerCharacterPx = 7;
  // The font's pixel height and a quarter more, as a font's ascent and descent are.
  std::int32_t TextHeight() override;
  void FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  // Recorded as x, y, width and height; the pixels are not kept.
  void DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                  std::span<const std::uint32_t> rgb) override;
  void SetClipRect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void ClearClip() override;
  void EndBufferDrawing() override;

 private:
  void Record(Op kind, std::vector<std::int32_t> args, std::string text = {});
};

}  // namespace ppm::test
