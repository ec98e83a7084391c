#pragma once
// The true peak of two channels, after ITU-R BS.1770-4 Annex 2: the signal oversampled (four
// times below 96 kHz, twice below 192 kHz, as it is above) and the largest magnitude taken. The
// oversampling is libsoxr's: a linear-phase resampler whose passband reaches past 20 kHz, at about
// a fifth of the time libebur128's own true-peak filter takes (some 11 us instead of 52 us per
// capture buffer), which a meter that runs all day must count. A peak is never reported below the
// samples' own largest magnitude.
//
// The resampler's filter delays what it hands out by some 13 ms of input, so a peak near the end
// of one call is part of what the next call reports; Flush hands out the rest at the end of a
// file.

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "core/SampleRate.h"

namespace ppm {

// Each channel's largest magnitude; 1.0 is digital full scale.
struct ChannelPeaks {
  double A = 0.0;
  double B = 0.0;
};

class TruePeak {
 public:
  // rate is the frames' rate. Throws std::runtime_error, with libsoxr's reason, when the
  // resampler cannot start.
  explicit TruePeak(SampleRate rate);
  ~TruePeak();
  TruePeak(const TruePeak&) = delete;
  TruePeak& operator=(const TruePeak&) = delete;

  // Frames of A then B (an even number of samples), any number at a time. What came out of the
  // oversampler during the call, and the frames' own samples. Allocates nothing.
  ChannelPeaks Add(std::span<const float> interleaved);
  // The oversampler's remaining output, after the last frame of a programme.
  ChannelPeaks Flush();
  // Forgets every frame given so far.
  void Reset();
  // What the filter still holds of the frames given so far is never reported; the frames that
  // follow are oversampled with them as their past, as if nothing had happened. For a peak "since
  // the reset" that neither counts the frames before it nor starts the next ones from silence.
  void DropPending();

  // How many times the rate is oversampled.
  int Factor() const { return Oversampling; }

 private:
  struct Resampler;  // libsoxr's state, kept out of this header

  void Collect(std::size_t outputFrames, ChannelPeaks& peaks);

  int Oversampling;
  std::unique_ptr<Resampler> Filter;
  std::vector<float> Output;  // room for one piece's oversampled frames
  std::size_t Dropped = 0;    // oversampled frames still to come that belong to dropped frames
};

}  // namespace ppm
