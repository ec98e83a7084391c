#include "display/qt/RectUnion.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ppm {

namespace {

using Span = std::pair<int, int>;  // first column, one past the last

// The columns covered within the band [top, bottom), merged into disjoint, non-touching spans.
// rects are sorted by their left edge, so the spans come out in order.
void SpansOfBand(const std::vector<QRect>& rects, int top, int bottom, std::vector<Span>& spans) {
  spans.clear();
  for (const QRect& rect : rects) {
    if (rect.top() > top || rect.bottom() + 1 < bottom) continue;
    const Span span{rect.left(), rect.right() + 1};
    if (!spans.empty() && span.first <= spans.back().second) {
      spans.back().second = std::max(spans.back().second, span.second);
    } else {
      spans.push_back(span);
    }
  }
}

}  // namespace

QRegion UnionOf(std::span<const QRect> rects) {
  std::vector<QRect> sorted;
  sorted.reserve(rects.size());
  std::vector<int> edges;
  edges.reserve(rects.size() * 2);
  for (const QRect& rect : rects) {
    if (rect.isEmpty()) continue;
    sorted.push_back(rect);
    edges.push_back(rect.top());
    edges.push_back(rect.bottom() + 1);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // QRegion's own form: bands sorted top to bottom, each band's rectangles of one height, sorted
  // left to right, neither overlapping nor touching; equal neighbouring bands joined into one.
  std::vector<QRect> banded;
  std::vector<Span> spans;
  std::vector<Span> previous;
  std::size_t previousFirst = 0;
  int previousBottom = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i];
    const int bottom = edges[i + 1];
    SpansOfBand(sorted, top, bottom, spans);
    if (spans.empty()) {
      previous.clear();
      continue;
    }
    if (!previous.empty() && spans == previous && previousBottom == top) {
      for (std::size_t r = previousFirst; r < banded.size(); ++r) banded[r].setBottom(bottom - 1);
    } else {
      previousFirst = banded.size();
      for (const Span& span : spans) {
        banded.emplace_back(QPoint(span.first, top), QPoint(span.second - 1, bottom - 1));
      }
      std::swap(previous, spans);
    }
    previousBottom = bottom;
  }
  QRegion region;
  if (!banded.empty()) region.setRects(banded.data(), static_cast<int>(banded.size()));
  return region;
}

}  // namespace ppm
