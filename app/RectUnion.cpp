#include "app/RectUnion.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ppm {

namespace {

using Span = std::pair<int, int>;  // first column, one past the last

// The columns covered within the band [top, bottom), merged into disjoint, non-touching spans.
std::vector<Span> SpansOfBand(std::span<const QRect> rects, int top, int bottom) {
  std::vector<Span> spans;
  for (const QRect& rect : rects) {
    if (!rect.isEmpty() && rect.top() <= top && rect.bottom() + 1 >= bottom) {
      spans.emplace_back(rect.left(), rect.right() + 1);
    }
  }
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (const Span& span : spans) {
    if (!merged.empty() && span.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, span.second);
    } else {
      merged.push_back(span);
    }
  }
  return merged;
}

}  // namespace

QRegion UnionOf(std::span<const QRect> rects) {
  std::vector<int> edges;
  edges.reserve(rects.size() * 2);
  for (const QRect& rect : rects) {
    if (rect.isEmpty()) continue;
    edges.push_back(rect.top());
    edges.push_back(rect.bottom() + 1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // QRegion's own form: bands sorted top to bottom, each band's rectangles of one height, sorted
  // left to right, neither overlapping nor touching; equal neighbouring bands joined into one.
  std::vector<QRect> banded;
  std::vector<Span> previous;
  std::size_t previousFirst = 0;
  int previousBottom = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i];
    const int bottom = edges[i + 1];
    std::vector<Span> spans = SpansOfBand(rects, top, bottom);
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
      previous = std::move(spans);
    }
    previousBottom = bottom;
  }
  QRegion region;
  if (!banded.empty()) region.setRects(banded.data(), static_cast<int>(banded.size()));
  return region;
}

}  // namespace ppm
