#pragma once
// The true peak of two channels, after ITU-R BS.1770-4 Annex 2: the signal oversampled four times
// below 96 kHz, twice below 192 kHz and not at all above, through a polyphase FIR interpolation
// filter of 12 taps per point, and the largest magnitude taken. A peak is never reported below the
// samples' own largest magnitude.
//
// The filter is the annex's kind: a 48-tap interpolator at four times, here a Kaiser-windowed sinc
// whose every point between two samples passes a steady signal at unit gain. It reads the annex's
// cases within 0.01 dB of their crests, and its sums run eight samples at a time (four without
// AVX), only where a point could raise the reading: some 2 us of one core per capture buffer at
// most, less for programme and next to nothing for silence, its coefficients and state in a few
// kilobytes. libebur128's own
// true peak takes some 55 us per buffer, and libsoxr's high-quality resampler, whose passband
// reaches further, some 11 us with warm caches but over 30 us inside the running meter, whose
// other work leaves its large tables cold at every buffer: more than the whole loudness strip
// may cost.
//
// A point between two samples is known once the 6 samples after it have arrived, so a peak within
// the last 6 frames of one call is part of what the next call reports; Flush hands out the rest at
// the end of a file.

#include <array>
#include <cstddef>
#include <cstdint>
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
  // The samples each point between two samples is interpolated from: 6 before it, 6 after it.
  static constexpr int Taps = 12;

  // Which points between the samples are computed: only where one could raise the reading (the
  // meter's), or every one (the full computation the shortcut is proved against). Both read the
  // same, bit for bit.
  enum class Points { WherePeakCanBe, Every };

  // rate is the frames' rate.
  explicit TruePeak(SampleRate rate, Points points = Points::WherePeakCanBe);

  // Frames of A then B (an even number of samples), any number at a time. The largest magnitude of
  // the points interpolated during the call, and of the frames' own samples. A channel whose
  // peak is no higher than `beat` (a level the caller already holds) may read lower than it, but
  // no lower than its samples: for a running maximum, which reads the same either way.
  // Allocates nothing.
  ChannelPeaks Add(std::span<const float> interleaved, double beat = 0.0);
  // The points still to come, after the last frame of a programme (the frames after it taken as
  // silence).
  ChannelPeaks Flush();
  // Forgets every frame given so far: the next frames start from silence.
  void Reset();
  // Forgets every frame given so far and takes `past` (frames of A then B, at most Taps of them,
  // the last ones nearest) as the frames just before the next ones: these are oversampled with
  // that past, as if it had been given, and no point before the first of them is reported. For a
  // measurement that starts in the middle of a programme, or on another signal made from the same
  // recording: its first points are those of the signal itself, not of a step up from silence,
  // nor of the other signal's last frames.
  void Prime(std::span<const float> past);
  // No point shaped by the frames given so far is reported (their samples already were); the
  // frames that follow are oversampled with them as their past, as if nothing had happened, and
  // report their own points once these lie wholly after them. For a peak "since the reset" that
  // neither counts the frames before it nor starts the next ones from silence.
  void DropPending();

  // How many times the rate is oversampled.
  int Factor() const { return Oversampling; }

 private:
  // The points between the samples of the piece of `frames` frames now in the windows; a
  // channel's points no higher than its floor may be left out.
  ChannelPeaks Interpolate(std::size_t frames, ChannelPeaks floor);
  // The last Taps samples given are all zeros.
  bool PastSilent() const;

  int Oversampling;
  bool Skipping;  // points that cannot raise the reading are left out
  // For each point between two samples (Oversampling - 1 of them, a quarter, a half and three
  // quarters of the way at four times), the weights of the Taps samples around it, and how far
  // above its samples' largest magnitude it can reach.
  std::vector<std::array<float, Taps>> Weights;
  std::vector<double> Gains;
  // Per channel, the last Taps samples before the piece being measured, then the piece.
  std::array<std::vector<float>, 2> Windows;
  // The largest sample magnitude each region of intervals reads, of the channel being measured.
  std::vector<float> Reach;
  std::vector<std::uint16_t> Regions;  // the regions of one phase to interpolate, by first interval
  std::size_t Dropped = 0;  // intervals between samples still to come whose points are dropped
};

}  // namespace ppm
