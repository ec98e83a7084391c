#include "display/qt/ShapeSpanCache.h"

namespace ppm {

std::size_t ShapeKeyHash::operator()(const ShapeKey& key) const noexcept {
  std::uint64_t hash = 0xcbf29ce484222325u;
  const auto mix = [&hash](std::int64_t value) {
    hash ^= static_cast<std::uint64_t>(value);
    hash *= 0x100000001b3u;
    hash ^= hash >> 29;
  };
  mix(static_cast<std::int64_t>(key.Kind));
  mix(key.PenWidthPx);
  mix(key.X1);
  mix(key.Y1);
  mix(key.X2);
  mix(key.Y2);
  mix(key.Clipped ? 1 : 0);
  mix(key.ClipX1);
  mix(key.ClipY1);
  mix(key.ClipX2);
  mix(key.ClipY2);
  return static_cast<std::size_t>(hash);
}

void MeasureRuns(ShapeRuns& runs) {
  runs.Bounds = QRect();
  runs.Bands.clear();
  int band = 0;
  for (const PixelRun& run : runs.Runs) {
    const QRect rect(run.X1, run.Y, run.X2 - run.X1, 1);
    runs.Bounds |= rect;
    const int runBand = run.Y / ShapeRuns::BandRows;
    if (runs.Bands.empty() || runBand != band) {
      runs.Bands.push_back(rect);
      band = runBand;
    } else {
      runs.Bands.back() |= rect;
    }
  }
}

const ShapeRuns* ShapeSpanCache::Find(const ShapeKey& key) const {
  const auto found = Shapes.find(key);
  return found == Shapes.end() ? nullptr : &found->second;
}

const ShapeRuns& ShapeSpanCache::Insert(const ShapeKey& key, ShapeRuns runs) {
  if (Shapes.size() >= MaxShapes || RunCount + runs.Runs.size() > MaxRuns) Clear();
  RunCount += runs.Runs.size();
  return Shapes.insert_or_assign(key, std::move(runs)).first->second;
}

void ShapeSpanCache::Clear() {
  Shapes.clear();
  RunCount = 0;
}

}  // namespace ppm
