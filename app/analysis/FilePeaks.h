#pragma once
// Each channel's sample peak and true peak over a whole file, of its own float frames at its own
// rate, and where the highest true peak of each channel and of the file lies.
//
// The true peaks are TruePeak's (ITU-R BS.1770-4 Annex 2), pair by pair of channels. Their place
// is known to a millisecond: the frames go through in pieces of the file's whole milliseconds, and
// a peak is placed at the start of the millisecond whose piece reported it, which is at most the
// oversampling's 6 frames after the point itself.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/SampleRate.h"
#include "meter/levels/TruePeak.h"

namespace ppm {

// One channel over the whole file; 1.0 full scale, 0 for silence.
struct ChannelPeak {
  double SamplePeak = 0.0;
  double TruePeak = 0.0;
  std::optional<double> TruePeakSeconds;  // where the highest true peak lies; empty for silence
};

class FilePeaks {
 public:
  FilePeaks(SampleRate rate, std::int32_t channels);

  // The file's next frames, interleaved in its channel order, any number at a time.
  void Add(std::span<const float> frames);
  // After the file's last frame: each channel's figures, the last frames' points included.
  std::vector<ChannelPeak> Finish();

 private:
  void AddPiece(std::span<const float> frames, std::size_t count);
  void Take(std::size_t channel, double peak, std::int64_t frame);

  std::int32_t FramesPerSecond;
  std::size_t ChannelCount;
  std::size_t PieceFrames;         // 1 ms of frames, at least 1
  std::vector<TruePeak> Pairs;     // channels 0 and 1, 2 and 3, ...; an odd count's last B silent
  std::vector<ChannelPeak> Peaks;
  std::vector<float> PairFrames;   // one pair's piece of frames
  std::int64_t FramesSoFar = 0;
};

}  // namespace ppm
