#pragma once
// The pixels that a line or a disc drawn with a given pen and clip sets, remembered as horizontal
// runs so that drawing the same shape again is a few direct pixel writes. The meter draws the same
// shapes over and over: eighteen ticks that never change and needles that keep returning to the
// same positions, each erased later along the very line it was drawn with.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QRect>

namespace ppm {

enum class ShapeKind : std::uint8_t { Line, Ellipse };

// What decides a shape's pixels. Colours do not: a remembered shape is replayed in any colour.
struct ShapeKey {
  ShapeKind Kind = ShapeKind::Line;
  std::int32_t PenWidthPx = 1;  // every one-pixel width as 1
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // line ends, or the ellipse's box
  bool Clipped = false;
  std::int32_t ClipX1 = 0, ClipY1 = 0, ClipX2 = 0, ClipY2 = 0;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

struct ShapeKeyHash {
  std::size_t operator()(const ShapeKey& key) const noexcept;
};

// Which of the two colours a run takes: the pen's (lines, outlines) or the brush's (fills).
enum class Ink : std::uint8_t { Pen, Brush };

struct PixelRun {
  std::int32_t Y = 0;
  std::int32_t X1 = 0;  // first pixel
  std::int32_t X2 = 0;  // one past the last pixel
  Ink Colour = Ink::Pen;
};

struct ShapeRuns {
  std::vector<PixelRun> Runs;
  QRect Bounds;  // the smallest rectangle that holds every run; empty when the shape sets nothing
  // The same for each band of BandRows rows: a slanting needle's bands hold a small part of its
  // bounding box, and only they need to go to the screen.
  static constexpr int BandRows = 16;
  std::vector<QRect> Bands;
};

// Bounds and Bands of runs given in order of rows.
void MeasureRuns(ShapeRuns& runs);

class ShapeSpanCache {
 public:
  // Bounds on what is kept; past either the whole cache is dropped and fills again from what is
  // drawn next. A meter's working set (18 ticks, two dials of 256 needle positions, two lamps, each
  // in a few pen widths) is far below both.
  static constexpr std::size_t MaxShapes = 8192;
  static constexpr std::size_t MaxRuns = 1u << 20;  // 16 MiB of runs at most

  const ShapeRuns* Find(const ShapeKey& key) const;
  const ShapeRuns& Insert(const ShapeKey& key, ShapeRuns runs);
  void Clear();

 private:
  std::unordered_map<ShapeKey, ShapeRuns, ShapeKeyHash> Shapes;
  std::size_t RunCount = 0;
};

}  // namespace ppm
