#include "display/qt/SurfacePresenter.h"

#include "display/qt/RectUnion.h"
#include "display/qt/UploadRects.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ppm {
namespace {

bool SameRow(const QImage& a, const QImage& b, const QRect& rect, int y) {
  const qsizetype offset = static_cast<qsizetype>(rect.left()) * 4;
  return std::memcmp(a.constScanLine(y) + offset, b.constScanLine(y) + offset,
                     static_cast<size_t>(rect.width()) * 4) == 0;
}

// The rows of rect from the first to the last on which a and b differ, as one rectangle spanning
// rect's width, or empty. The rows between those two are not compared: they go to the screen
// either way, inside the rectangle that holds the first and the last.
QRect ChangedRows(const QImage& a, const QImage& b, const QRect& rect) {
  int first = rect.top();
  while (first <= rect.bottom() && SameRow(a, b, rect, first)) ++first;
  if (first > rect.bottom()) return {};
  int last = rect.bottom();
  while (last > first && SameRow(a, b, rect, last)) --last;
  return QRect(rect.left(), first, rect.width(), last - first + 1);
}

void CopyRect(const QImage& from, QImage& to, const QRect& rect) {
  const size_t bytes = static_cast<size_t>(rect.width()) * 4;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    std::memcpy(to.scanLine(y) + static_cast<qsizetype>(rect.left()) * 4,
                from.constScanLine(y) + static_cast<qsizetype>(rect.left()) * 4, bytes);
  }
}

}  // namespace

std::int64_t SurfacePresenter::SteadyClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SurfacePresenter::SurfacePresenter(const QImage& surface,
                                   std::function<void(const QRegion&)> present, int intervalMs,
                                   Clock clock)
    : Surface(surface),
      Presented(surface.copy()),
      Present(std::move(present)),
      IntervalMs(intervalMs),
      Now(std::move(clock)),
      LastPresentMs(Now()) {
  Fallback.setSingleShot(true);
  // Long enough that a steady stream of buffers always presents first.
  Fallback.setInterval(2 * intervalMs);
  Fallback.callOnTimeout([this] { PresentPending(); });
}

void SurfacePresenter::AddDrawn(const QRegion& drawn) {
  AddDrawn(std::span<const QRect>(drawn.begin(), drawn.end()));
}

void SurfacePresenter::AddDrawn(std::span<const QRect> drawn) {
  if (drawn.empty()) return;
  // The buffers between two presents draw much the same rectangles (the ticks, a needle erased
  // where the buffer before drew it): each is compared once.
  for (const QRect& rect : drawn) {
    if (std::find(Pending.begin(), Pending.end(), rect) == Pending.end()) Pending.push_back(rect);
  }
  if (Now() - LastPresentMs >= IntervalMs) {
    PresentPending();
  } else if (!Fallback.isActive()) {
    Fallback.start();
  }
}

QRegion SurfacePresenter::TakeAll() {
  Pending.clear();
  Fallback.stop();
  LastPresentMs = Now();
  Presented = Surface.copy();
  return QRegion(Surface.rect());
}

QRegion SurfacePresenter::TakeChanged() {
  if (Presented.size() != Surface.size()) {
    // The surface was made anew at another size (the loudness strip came or went): nothing of it
    // was presented yet.
    Pending.clear();
    Presented = Surface.copy();
    return QRegion(Surface.rect());
  }
  // Rectangle by rectangle, as drawn: where two overlap, the rows the first one found changed are
  // brought up to date before the second is compared, so no row is taken twice.
  Changed.clear();
  for (const QRect& drawn : Pending) {
    const QRect rect = drawn & Surface.rect();
    if (rect.isEmpty()) continue;
    const QRect rows = ChangedRows(Surface, Presented, rect);
    if (rows.isEmpty()) continue;
    CopyRect(Surface, Presented, rows);
    Changed.push_back(rows);
  }
  Pending.clear();
  // Outside the rectangles drawn since the last present the surface holds what was presented,
  // and inside them it does now too: a rectangle around changed ones shows drawn pixels and the
  // pixels the screen holds already, nothing else.
  GatherUploads(Changed, Covered, MaxUploads, Uploads);
  return UnionOf(Uploads);
}

void SurfacePresenter::SetCovered(std::span<const QRect> covered) {
  Covered.assign(covered.begin(), covered.end());
}

void SurfacePresenter::PresentPending() {
  Fallback.stop();
  LastPresentMs = Now();
  const QRegion changed = TakeChanged();
  if (!changed.isEmpty() && Present) Present(changed);
}

}  // namespace ppm
