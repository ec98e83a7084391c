#pragma once
// Decides what of the meter's surface goes to the screen. The metering cycle draws into the
// surface for every buffer; the presenter gathers the rectangles drawn, and at most once per
// screen refresh hands on the parts whose pixels differ from what was last presented, as a few
// rectangles around them (each rectangle is one upload to the display server).
// A needle that stands still is erased and drawn again 80 times a second with the same pixels:
// presenting nothing for it keeps the X server idle.
//
// Presenting happens inside the cycle that finds a refresh period gone by, so that the meter's
// thread wakes only for the buffers; the timer is a fallback for drawing that no further buffer
// follows (the last buffers of the drain, the settings confirmation).

#include <QImage>
#include <QRegion>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace ppm {

// Called on the GUI thread only.
class SurfacePresenter {
 public:
  // Milliseconds on a clock that never goes back; the meter's is the steady clock.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SteadyClockMs();

  // present receives a region in surface coordinates whose pixels changed; it runs on the GUI
  // thread, inside AddDrawn when a refresh period has passed, or from the fallback timer.
  // intervalMs is the screen's refresh period.
  SurfacePresenter(const QImage& surface, std::function<void(const QRegion&)> present,
                   int intervalMs, Clock clock = &SteadyClockMs);
  SurfacePresenter(const SurfacePresenter&) = delete;
  SurfacePresenter& operator=(const SurfacePresenter&) = delete;

  // Rectangles just drawn into; presented now if a refresh period has passed since the last
  // present, else with a later call or the fallback timer, and only where their pixels changed.
  void AddDrawn(const QRegion& drawn);
  // The same for rectangles as drawn, overlapping or repeated: no region is formed of them until
  // something in them has changed.
  void AddDrawn(std::span<const QRect> drawn);
  // The whole surface was painted anew (a repaint): present all of it at once.
  QRegion TakeAll();
  // The changed part of the pending region, as the few rectangles around it that a present
  // sends, with the presented copy brought up to date; all of the surface when it has another
  // size than when it was last presented.
  QRegion TakeChanged();
  // The rectangles of the surface that controls of the window cover, where a present goes
  // through the window's repaint: a rectangle around changed parts reaches into them only where
  // a changed part does.
  void SetCovered(std::span<const QRect> covered);

 private:
  void PresentPending();

  const QImage& Surface;
  QImage Presented;  // what the screen shows, as far as this presenter has handed it on
  std::vector<QRect> Pending;  // drawn since the last present, not yet compared
  std::vector<QRect> Changed;  // the changed rows found by the last comparison
  std::vector<QRect> Uploads;  // the rectangles around them that the last present sent
  std::vector<QRect> Covered;  // see SetCovered
  // Three rectangles: both needles' areas, each in its own columns, and a picture below them;
  // more only where a join would reach into a covered rectangle.
  static constexpr int MaxUploads = 3;
  std::function<void(const QRegion&)> Present;
  int IntervalMs;
  Clock Now;
  std::int64_t LastPresentMs = 0;  // on Now's clock
  QTimer Fallback;
};

}  // namespace ppm
