#include "display/qt/UploadRects.h"

#include <QRegion>
#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "display/qt/RectUnion.h"

namespace ppm {
namespace {

long long Area(const QRect& r) { return static_cast<long long>(r.width()) * r.height(); }

// The pixels a rectangle around both would send that neither of them holds.
long long JoinCost(const QRect& a, const QRect& b) {
  return Area(a | b) - Area(a) - Area(b) + Area(a & b);
}

bool MayJoin(const QRect& a, const QRect& b, std::span<const QRect> keepOut) {
  const QRect joined = a | b;
  for (const QRect& out : keepOut) {
    if (joined.intersects(out) && !a.intersects(out) && !b.intersects(out)) return false;
  }
  return true;
}

// The rectangles of the region the boxes make, as QRegion cuts it: bands between the boxes' top
// and bottom edges, in each the runs of columns they cover, a band that repeats the one above it
// taken into it. For the few boxes of a present; no region is made.
constexpr std::size_t Most = 16;

int RegionRects(std::span<const QRect> boxes) {
  if (boxes.size() > Most) return UnionOf(boxes).rectCount();
  std::array<int, 2 * Most> edges{};
  std::size_t edgeCount = 0;
  for (const QRect& box : boxes) {
    edges[edgeCount++] = box.top();
    edges[edgeCount++] = box.bottom() + 1;
  }
  std::sort(edges.begin(), edges.begin() + static_cast<std::ptrdiff_t>(edgeCount));
  using Run = std::pair<int, int>;  // first column, one past the last
  std::array<Run, Most> runs{};
  std::array<Run, Most> above{};
  std::size_t runCount = 0;
  std::size_t aboveCount = 0;
  int count = 0;
  for (std::size_t e = 0; e + 1 < edgeCount; ++e) {
    const int top = edges[e];
    const int bottom = edges[e + 1];
    if (top == bottom) continue;
    runCount = 0;
    for (const QRect& box : boxes) {
      if (box.top() <= top && box.bottom() + 1 >= bottom) runs[runCount++] = {box.left(), box.right() + 1};
    }
    std::sort(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(runCount));
    std::size_t merged = 0;
    for (std::size_t i = 0; i < runCount; ++i) {
      if (merged > 0 && runs[i].first <= runs[merged - 1].second) {
        runs[merged - 1].second = std::max(runs[merged - 1].second, runs[i].second);
      } else {
        runs[merged++] = runs[i];
      }
    }
    const bool repeats = merged == aboveCount &&
                         std::equal(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(merged),
                                    above.begin());
    if (!repeats) count += static_cast<int>(merged);
    above = runs;
    aboveCount = merged;
  }
  return count;
}

struct Join {
  std::size_t First = 0;
  std::size_t Second = 0;
  long long Cost = std::numeric_limits<long long>::max();
};

Join CheapestJoin(const std::vector<QRect>& boxes, std::span<const QRect> keepOut) {
  Join best;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      const long long cost = JoinCost(boxes[i], boxes[j]);
      if (cost < best.Cost && MayJoin(boxes[i], boxes[j], keepOut)) best = {i, j, cost};
    }
  }
  return best;
}

// Of the joins allowed, the one whose region keeps the fewest rectangles, the cheapest of those:
// a join can leave a rectangle beside another in the same rows, which the region cuts in bands.
Join FewestRectsJoin(const std::vector<QRect>& boxes, std::span<const QRect> keepOut, Join cheapest) {
  if (boxes.size() > Most) return cheapest;
  std::array<QRect, Most> trial{};
  Join best = cheapest;
  int bestRects = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      if (!MayJoin(boxes[i], boxes[j], keepOut)) continue;
      std::size_t n = 0;
      for (std::size_t k = 0; k < boxes.size(); ++k) {
        if (k != j) trial[n++] = k == i ? (boxes[i] | boxes[j]) : boxes[k];
      }
      const int rects = RegionRects(std::span<const QRect>(trial.data(), n));
      const long long cost = JoinCost(boxes[i], boxes[j]);
      if (rects < bestRects || (rects == bestRects && cost < best.Cost)) {
        best = {i, j, cost};
        bestRects = rects;
      }
    }
  }
  return best;
}

}  // namespace

void GatherUploads(std::span<const QRect> changed, std::span<const QRect> keepOut, int maxRects,
                   std::vector<QRect>& boxes) {
  boxes.clear();
  // In drawing order a needle's bands come one below the other: each joins the area it touches.
  for (const QRect& rect : changed) {
    if (rect.isEmpty()) continue;
    std::size_t nearest = boxes.size();
    long long nearestCost = UploadWorthPx + 1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const long long cost = JoinCost(boxes[i], rect);
      if (cost < nearestCost && MayJoin(boxes[i], rect, keepOut)) {
        nearest = i;
        nearestCost = cost;
      }
    }
    if (nearest == boxes.size()) {
      boxes.push_back(rect);
    } else {
      boxes[nearest] |= rect;
    }
  }
  // Areas that grew towards each other, and then as many joins as the count of uploads asks for.
  // Rectangles beside each other in the same rows are cut into bands by the region: the count is
  // the region's.
  while (boxes.size() > 1) {
    Join join = CheapestJoin(boxes, keepOut);
    if (join.Cost == std::numeric_limits<long long>::max()) break;
    if (join.Cost > UploadWorthPx) {
      if (RegionRects(boxes) <= maxRects) break;
      join = FewestRectsJoin(boxes, keepOut, join);
    }
    boxes[join.First] |= boxes[join.Second];
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(join.Second));
  }
}

}  // namespace ppm
