#include "app/analysis/FilePeaks.h"

#include <algorithm>
#include <cmath>

namespace ppm {

FilePeaks::FilePeaks(SampleRate rate, std::int32_t channels)
    : FramesPerSecond(rate.FramesPerSecond),
      ChannelCount(static_cast<std::size_t>(channels)),
      PieceFrames(std::max<std::size_t>(1, static_cast<std::size_t>(rate.FramesPerSecond) / 1000)),
      Peaks(ChannelCount),
      PairFrames(2 * PieceFrames) {
  for (std::size_t c = 0; c < ChannelCount; c += 2) Pairs.emplace_back(rate);
}

void FilePeaks::Add(std::span<const float> frames) {
  // In pieces that end on whole milliseconds of the file, however its frames come.
  const std::size_t total = frames.size() / ChannelCount;
  for (std::size_t done = 0; done < total;) {
    const std::size_t into = static_cast<std::size_t>(FramesSoFar) % PieceFrames;
    const std::size_t count = std::min(PieceFrames - into, total - done);
    AddPiece(frames.subspan(done * ChannelCount, count * ChannelCount), count);
    done += count;
  }
}

void FilePeaks::AddPiece(std::span<const float> frames, std::size_t count) {
  // The millisecond the piece lies in.
  const auto piece = static_cast<std::int64_t>(PieceFrames);
  const std::int64_t start = FramesSoFar / piece * piece;
  for (std::size_t c = 0; c < ChannelCount; ++c) {
    double& sample = Peaks[c].SamplePeak;
    for (std::size_t k = 0; k < count; ++k) {
      sample = std::max(sample, static_cast<double>(std::fabs(frames[k * ChannelCount + c])));
    }
  }
  for (std::size_t pair = 0; pair < Pairs.size(); ++pair) {
    const std::size_t a = 2 * pair;
    const bool second = a + 1 < ChannelCount;
    for (std::size_t k = 0; k < count; ++k) {
      PairFrames[2 * k] = frames[k * ChannelCount + a];
      PairFrames[2 * k + 1] = second ? frames[k * ChannelCount + a + 1] : 0.0F;
    }
    const ChannelPeaks peaks = Pairs[pair].Add(std::span<const float>(PairFrames).first(2 * count));
    Take(a, peaks.A, start);
    if (second) Take(a + 1, peaks.B, start);
  }
  FramesSoFar += static_cast<std::int64_t>(count);
}

// The first place of the highest peak keeps it: a steady tone's is where it began.
void FilePeaks::Take(std::size_t channel, double peak, std::int64_t frame) {
  ChannelPeak& figures = Peaks[channel];
  if (!(peak > figures.TruePeak)) return;
  figures.TruePeak = peak;
  figures.TruePeakSeconds = static_cast<double>(frame) / static_cast<double>(FramesPerSecond);
}

std::vector<ChannelPeak> FilePeaks::Finish() {
  // The points still to come lie in the last frames: at the file's end, less those 6 frames.
  const std::int64_t tail = std::max<std::int64_t>(0, FramesSoFar - TruePeak::Taps / 2);
  for (std::size_t pair = 0; pair < Pairs.size(); ++pair) {
    const ChannelPeaks peaks = Pairs[pair].Flush();
    Take(2 * pair, peaks.A, tail);
    if (2 * pair + 1 < ChannelCount) Take(2 * pair + 1, peaks.B, tail);
  }
  return Peaks;
}

}  // namespace ppm
