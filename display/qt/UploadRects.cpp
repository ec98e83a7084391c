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

// The two boxes, each stretched over the rows of both: side by side they make one band of the
// region, two rectangles, where boxes of unequal height make three. Two needles beside each other
// are sent so, each with its own columns, instead of as one rectangle across both dials.
std::pair<QRect, QRect> Levelled(const QRect& a, const QRect& b) {
  const int top = std::min(a.top(), b.top());
  const int bottom = std::max(a.bottom(), b.bottom());
  return {QRect(QPoint(a.left(), top), QPoint(a.right(), bottom)),
          QRect(QPoint(b.left(), top), QPoint(b.right(), bottom))};
}

// The pixels the levelled pair sends that the pair did not.
long long LevelCost(const QRect& a, const QRect& b, const std::pair<QRect, QRect>& levelled) {
  const auto [la, lb] = levelled;
  return Area(la) + Area(lb) - Area(la & lb) - (Area(a) + Area(b) - Area(a & b));
}

bool MayGrow(const QRect& from, const QRect& to, std::span<const QRect> keepOut) {
  for (const QRect& out : keepOut) {
    if (to.intersects(out) && !from.intersects(out)) return false;
  }
  return true;
}

// One step towards fewer rectangles: a join of two boxes, or two boxes levelled.
struct Step {
  std::size_t First = 0;
  std::size_t Second = 0;
  bool Level = false;
  long long Cost = std::numeric_limits<long long>::max();
  int Rects = std::numeric_limits<int>::max();  // the region's after it
  bool Found() const { return Cost != std::numeric_limits<long long>::max(); }
};

// Every join allowed and every levelling that leaves fewer rectangles than there are now, each
// with its cost and the rectangles its region keeps, handed to take.
template <typename Take>
void EachStep(const std::vector<QRect>& boxes, std::span<const QRect> keepOut, Take take) {
  const int now = RegionRects(boxes);
  std::array<QRect, Most> trial{};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
      if (MayJoin(boxes[i], boxes[j], keepOut)) {
        std::size_t n = 0;
        for (std::size_t k = 0; k < boxes.size(); ++k) {
          if (k != j) trial[n++] = k == i ? (boxes[i] | boxes[j]) : boxes[k];
        }
        take(Step{i, j, false, JoinCost(boxes[i], boxes[j]),
                  RegionRects(std::span<const QRect>(trial.data(), n))});
      }
      const auto levelled = Levelled(boxes[i], boxes[j]);
      if (levelled.first == boxes[i] && levelled.second == boxes[j]) continue;
      if (!MayGrow(boxes[i], levelled.first, keepOut) ||
          !MayGrow(boxes[j], levelled.second, keepOut)) {
        continue;
      }
      std::copy(boxes.begin(), boxes.end(), trial.begin());
      trial[i] = levelled.first;
      trial[j] = levelled.second;
      const int rects = RegionRects(std::span<const QRect>(trial.data(), boxes.size()));
      if (rects < now) take(Step{i, j, true, LevelCost(boxes[i], boxes[j], levelled), rects});
    }
  }
}

// Over the limit: the cheapest step that brings the region within it, or where none does, the
// step that leaves the fewest rectangles, the cheapest of those.
Step StepTowards(const std::vector<QRect>& boxes, std::span<const QRect> keepOut, int maxRects) {
  Step within;
  Step fewest;
  EachStep(boxes, keepOut, [&](const Step& step) {
    if (step.Rects <= maxRects && step.Cost < within.Cost) within = step;
    if (step.Rects < fewest.Rects || (step.Rects == fewest.Rects && step.Cost < fewest.Cost)) {
      fewest = step;
    }
  });
  return within.Found() ? within : fewest;
}

// Within the limit: a levelling that saves an upload for fewer pixels than an upload is worth.
Step CheapLevelling(const std::vector<QRect>& boxes, std::span<const QRect> keepOut) {
  Step cheapest;
  EachStep(boxes, keepOut, [&](const Step& step) {
    if (step.Level && step.Cost <= UploadWorthPx && step.Cost < cheapest.Cost) cheapest = step;
  });
  return cheapest;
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
  // Areas that grew towards each other, then as many joins and levellings as the count of uploads
  // asks for, the cheapest first. Rectangles beside each other in the same rows are cut into bands
  // by the region: the count is the region's.
  while (boxes.size() > 1) {
    const Join join = CheapestJoin(boxes, keepOut);
    Step step{join.First, join.Second, false, join.Cost};
    if (join.Cost > UploadWorthPx) {
      if (boxes.size() > Most) {
        if (join.Cost == std::numeric_limits<long long>::max() ||
            UnionOf(boxes).rectCount() <= maxRects) {
          break;
        }
      } else {
        step = RegionRects(boxes) <= maxRects ? CheapLevelling(boxes, keepOut)
                                              : StepTowards(boxes, keepOut, maxRects);
        if (!step.Found()) break;
      }
    }
    if (step.Level) {
      const auto [first, second] = Levelled(boxes[step.First], boxes[step.Second]);
      boxes[step.First] = first;
      boxes[step.Second] = second;
      continue;
    }
    boxes[step.First] |= boxes[step.Second];
    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(step.Second));
  }
}

}  // namespace ppm
