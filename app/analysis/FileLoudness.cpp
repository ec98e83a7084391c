#include "app/analysis/FileLoudness.h"

#include <algorithm>
#include <array>

namespace ppm {

namespace {

LoudnessWindows WindowsOf(const LoudnessReading& reading) {
  return {reading.MomentaryLufs, reading.ShortTermLufs};
}

// A mono file's channel and the silent side it is measured with.
constexpr std::array<LoudnessWeight, 2> MonoSides{LoudnessWeight::Full, LoudnessWeight::Full};

std::span<const LoudnessWeight> MeasuredWeights(std::span<const LoudnessWeight> weights) {
  return weights.size() == 1 ? std::span<const LoudnessWeight>(MonoSides) : weights;
}

}  // namespace

FileLoudness::FileLoudness(SampleRate rate, std::span<const LoudnessWeight> weights,
                           std::int64_t rowsPerSecond)
    : FramesPerSecond(rate.FramesPerSecond),
      Mono(weights.size() == 1),
      FrameSamples(MeasuredWeights(weights).size()),
      RowsPerSecond(rowsPerSecond),
      Programme(rate, LoudnessHistory::Exact, MeasuredWeights(weights)) {
  Programme.MeasureTruePeak(false);
  if (RowsPerSecond > 0) {
    Windows = std::make_unique<ProgrammeLoudness>(rate, LoudnessHistory::Histogram,
                                                  MeasuredWeights(weights));
    Windows->MeasureTruePeak(false);
  }
}

FileLoudness::~FileLoudness() = default;

void FileLoudness::Add(std::span<const float> read) {
  std::span<const float> frames = read;
  if (Mono) {
    MonoFrames.resize(2 * read.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
      MonoFrames[2 * k] = read[k];
      MonoFrames[2 * k + 1] = 0.0F;
    }
    frames = MonoFrames;
  }
  Programme.AddFrames(frames);
  if (!Windows) return;

  // In pieces that end where a row ends, so that each row reads its own moment.
  const std::size_t total = frames.size() / FrameSamples;
  for (std::size_t done = 0; done < total;) {
    const std::int64_t end = RowEnd(NextRow);
    const auto take = std::min(total - done, static_cast<std::size_t>(end - FramesFed));
    Windows->AddFrames(frames.subspan(FrameSamples * done, FrameSamples * take));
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
