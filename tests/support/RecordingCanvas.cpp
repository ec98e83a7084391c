#include "tests/support/RecordingCanvas.h"

#include "display/FontSize.h"

namespace ppm::test {

std::vector<Recorded> RecordingCanvas::Drawings() const {
  std::vector<Recorded> drawings;
  for (const Recorded& entry : Log) {
    switch (entry.Kind) {
      case Op::LineTo:
      case Op::Polygon:
      case Op::Ellipse:
      case Op::TextOut:
      case Op::FillRect:
      case Op::DrawPixels:
      case Op::SetClipRect:
      case Op::ClearClip:
        drawings.push_back(entry);
        break;
      default:
        break;
    }
  }
  return drawings;
}

void RecordingCanvas::Record(Op kind, std::vector<std::int32_t> args, std::string text) {
  Log.push_back(Recorded{kind, std::move(args), std::move(text), State});
}

void RecordingCanvas::SetPenColor(Colour colour) {
  Record(Op::SetPenColor, {static_cast<std::int32_t>(colour)});
  State.PenColour = colour;
}

void RecordingCanvas::SetPenWidth(std::int32_t widthPx) {
  Record(Op::SetPenWidth, {widthPx});
  State.PenWidthPx = widthPx;
}

void RecordingCanvas::SetPenStyle(PenStyle) { Record(Op::SetPenStyle, {}); }

void RecordingCanvas::SetBrushColor(Colour colour) {
  Record(Op::SetBrushColor, {static_cast<std::int32_t>(colour)});
  State.BrushColour = colour;
}

void RecordingCanvas::SetFontName(std::string_view name) {
  Record(Op::SetFontName, {}, std::string(name));
  State.FontName = name;
}

void RecordingCanvas::SetFontSize(std::int32_t points) {
  Record(Op::SetFontSize, {points});
  State.FontSizePt = points;
}

void RecordingCanvas::SetFontColor(Colour colour) {
  Record(Op::SetFontColor, {static_cast<std::int32_t>(colour)});
  State.FontColour = colour;
}

void RecordingCanvas::MoveTo(std::int32_t x, std::int32_t y) {
  Record(Op::MoveTo, {x, y});
  State.Current = Point{x, y};
}

void RecordingCanvas::LineTo(std::int32_t x, std::int32_t y) {
  Record(Op::LineTo, {State.Current.X, State.Current.Y, x, y});
  State.Current = Point{x, y};
}

void RecordingCanvas::Polygon(std::span<const Point> points) {
  std::vector<std::int32_t> args;
  for (const Point& point : points) {
    args.push_back(point.X);
    args.push_back(point.Y);
  }
  Record(Op::Polygon, std::move(args));
}

void RecordingCanvas::Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Record(Op::Ellipse, {x1, y1, x2, y2});
}

void RecordingCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  Record(Op::TextOut, {x, y}, std::string(text));
}

std::int32_t RecordingCanvas::TextWidth(std::string_view text) {
  std::int32_t characters = 0;
  for (const char byte : text) characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  return characters * TextWidthPerCharacterPx;
}

std::int32_t RecordingCanvas::TextHeight() {
  const std::int32_t pixels = FontPixelSize(State.FontSizePt);
  return pixels + pixels / 4;
}

void RecordingCanvas::FillRect(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                               std::int32_t y2) {
  Record(Op::FillRect, {x1, y1, x2, y2});
}

void RecordingCanvas::DrawPixels(std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height, std::span<const std::uint32_t>) {
  Record(Op::DrawPixels, {x, y, width, height});
}

void RecordingCanvas::SetClipRect(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                  std::int32_t y2) {
  Record(Op::SetClipRect, {x1, y1, x2, y2});
  State.Clip = std::array<std::int32_t, 4>{x1, y1, x2, y2};
}

void RecordingCanvas::ClearClip() {
  Record(Op::ClearClip, {});
  State.Clip.reset();
}

void RecordingCanvas::EndBufferDrawing() {
  ++BufferEnds;
  LogSizeAtBufferEnd = Log.size();
}

}  // namespace ppm::test
