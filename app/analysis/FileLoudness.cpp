#include "app/analysis/FileLoudness.h"

#include <algorithm>

namespace ppm {

namespace {

LoudnessWindows WindowsOf(const LoudnessReading& reading) {
  return {reading.MomentaryLufs, reading.ShortTermLufs};
}

}  // namespace

FileLoudness::FileLoudness(SampleRate rate, bool mono, std::int64_t rowsPerSecond)
    : FramesPerSecond(rate.FramesPerSecond),
      Mono(mono),
      RowsPerSecond(rowsPerSecond),
      Programme(rate, LoudnessHistory::Exact) {
  if (RowsPerSecond > 0) {
    Windows = std::make_unique<ProgrammeLoudness>(rate, LoudnessHistory::Histogram);
  }
}

FileLoudness::~FileLoudness() = default;

void FileLoudness::Add(std::span<const float> stereo) {
  std::span<const float> frames = stereo;
  if (Mono) {
    MonoFrames.resize(stereo.size());
    for (std::size_t k = 0; k + 1 < stereo.size(); k += 2) {
      MonoFrames[k] = stereo[k];
      MonoFrames[k + 1] = 0.0F;
    }
    frames = MonoFrames;
  }
  Programme.AddFrames(frames);
  if (!Windows) return;

  // In pieces that end where a row ends, so that each row reads its own moment.
  const std::size_t total = frames.size() / 2;
  for (std::size_t done = 0; done < total;) {
    const std::int64_t end = RowEnd(NextRow);
    const auto take = std::min(total - done, static_cast<std::size_t>(end - FramesFed));
    Windows->AddFrames(frames.subspan(2 * done, 2 * take));
    done += take;
    FramesFed += static_cast<std::int64_t>(take);
    if (FramesFed == end) Rows.push_back({NextRow++, WindowsOf(Windows->Read())});
  }
}

LoudnessReading FileLoudness::Finish() {
  Programme.Finish();
  return Programme.Read();
}

LoudnessWindows FileLoudness::Row(std::int64_t row) {
  while (!Rows.empty() && Rows.front().Row < row) Rows.pop_front();
  if (!Rows.empty() && Rows.front().Row == row) return Rows.front().Windows;
  // A row the frames have not reached: one that ends after the file's last frame.
  return Windows ? WindowsOf(Windows->Read()) : LoudnessWindows{};
}

// Row n ends at n / RowsPerSecond s; the frames wholly before then.
std::int64_t FileLoudness::RowEnd(std::int64_t row) const {
  return row * FramesPerSecond / RowsPerSecond;
}

}  // namespace ppm
