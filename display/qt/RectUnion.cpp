#include "display/qt/RectUnion.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ppm {

namespace {

using Span = std::pair<int, int>;  // first column, one past the last

// What one union works in, kept from call to call so that the presenting of a buffer takes
// nothing from the heap but the region itself.
struct UnionScratch {
  std::vector<QRect> Sorted;            // the rectangles drawn, by their left edge
  std::vector<std::size_t> ByTop;       // indices into Sorted, by top edge
  std::vector<int> Edges;               // every top and one-past-bottom row, once each
  std::vector<std::size_t> Active;      // the rectangles over the band, in Sorted's order
  std::vector<QRect> Banded;
  std::vector<Span> Spans;
  std::vector<Span> Previous;
};

// The columns covered by the active rectangles, merged into disjoint, non-touching spans.
// active is in order of left edges, so the spans come out in order.
void SpansOfBand(const std::vector<QRect>& rects, const std::vector<std::size_t>& active,
                 std::vector<Span>& spans) {
  spans.clear();
  for (const std::size_t index : active) {
    const QRect& rect = rects[index];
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
  // Called on one thread at a time for each thread (the GUI thread's presenting).
  thread_local UnionScratch scratch;
  std::vector<QRect>& sorted = scratch.Sorted;
  std::vector<int>& edges = scratch.Edges;
  sorted.clear();
  edges.clear();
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
  std::vector<std::size_t>& byTop = scratch.ByTop;
  byTop.resize(sorted.size());
  for (std::size_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
  // std::sort, which takes no buffer of its own (a stable sort may).
  std::sort(byTop.begin(), byTop.end(), [&sorted](std::size_t a, std::size_t b) {
    return sorted[a].top() < sorted[b].top();
  });

  // QRegion's own form: bands sorted top to bottom, each band's rectangles of one height, sorted
  // left to right, neither overlapping nor touching; equal neighbouring bands joined into one.
  // Every rectangle's top and foot are edges, so a rectangle covers a band whole from the band
  // at its top to the one before its foot: it joins the active ones there and leaves at its foot.
  std::vector<std::size_t>& active = scratch.Active;
  std::vector<QRect>& banded = scratch.Banded;
  std::vector<Span>& spans = scratch.Spans;
  std::vector<Span>& previous = scratch.Previous;
  active.clear();
  banded.clear();
  previous.clear();
  std::size_t nextByTop = 0;
  std::size_t previousFirst = 0;
  int previousBottom = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    const int top = edges[i];
    const int bottom = edges[i + 1];
    std::erase_if(active, [&](std::size_t index) { return sorted[index].bottom() + 1 <= top; });
    const std::size_t stayed = active.size();
    while (nextByTop < byTop.size() && sorted[byTop[nextByTop]].top() == top) {
      active.push_back(byTop[nextByTop++]);
    }
    if (active.size() != stayed) std::sort(active.begin(), active.end());
    SpansOfBand(sorted, active, spans);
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
