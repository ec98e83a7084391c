#include "meter/levels/TruePeak.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>

namespace ppm {

namespace {

constexpr std::size_t Channels = 2;
constexpr std::size_t TapCount = TruePeak::Taps;
// Frames measured at a time; the windows have room for them from the start. Two capture buffers:
// the windows stay in the first-level cache.
constexpr std::size_t PieceFrames = 1200;
// The Kaiser window's shape: the interpolator's ripple and its reach into the top octave. At 6 a
// steady 5 kHz sine reads its crest within 0.003 dB and 19 kHz within 0.02 dB.
constexpr double KaiserBeta = 6.0;

int OversamplingAt(SampleRate rate) {
  if (rate.FramesPerSecond < 96000) return 4;
  if (rate.FramesPerSecond < 192000) return 2;
  return 1;
}

// The weights of the 12 samples around the point `fraction` of the way from sample 0 to sample 1,
// samples -5 to 6: a sinc under a Kaiser window reaching half the taps to either side, scaled
// so that a steady signal passes at unit gain.
std::array<float, TapCount> PointWeights(double fraction) {
  const double halfWidth = static_cast<double>(TapCount) / 2.0;
  std::array<double, TapCount> weights{};
  double sum = 0.0;
  for (std::size_t k = 0; k < TapCount; ++k) {
    const double t = static_cast<double>(k) - (halfWidth - 1.0) - fraction;
    const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
    const double r = t / halfWidth;
    const double window = std::cyl_bessel_i(0.0, KaiserBeta * std::sqrt(1.0 - r * r)) /
                          std::cyl_bessel_i(0.0, KaiserBeta);
    weights[k] = sinc * window;
    sum += weights[k];
  }
  std::array<float, TapCount> scaled{};
  for (std::size_t k = 0; k < TapCount; ++k) scaled[k] = static_cast<float>(weights[k] / sum);
  return scaled;
}

// Four floats at a time: written as plain loops, the sums and maxima are not vectorised by GCC.
using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* from) {
  Float4 v;
  std::memcpy(&v, from, sizeof v);
  return v;
}

Float4 Max4(Float4 a, Float4 b) { return a > b ? a : b; }

// |v| by clearing the sign bits: one instruction (of a zero, +0, which no maximum keeps).
Float4 Unsigned4(Float4 v) {
  using Bits4 = std::uint32_t __attribute__((vector_size(16)));
  Bits4 bits;
  std::memcpy(&bits, &v, sizeof bits);
  bits &= 0x7FFFFFFFu;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

float LargestOf(Float4 v) { return std::max({v[0], v[1], v[2], v[3]}); }

// The intervals are interpolated 8 at a time, as one region: interval i lies between
// window[i + 6] and the sample after it, and is interpolated from window[i + 1] to
// window[i + 12], so a region from interval i reads window[i + 1] to window[i + 19].
constexpr std::size_t RegionIntervals = 8;
constexpr std::size_t RegionReach = RegionIntervals + TapCount - 1;

// Why a region may go uninterpolated. A point is the float sum, term after term, of the 12
// products w[k] x[k] of its weights and samples. Rounded at every product and every addition
// (or fused, which rounds less), such a sum lies within g * S of the exact one, where
// S = sum |w[k] x[k]| and g = 12u / (1 - 12u), u = 2^-24 the float's unit roundoff; a product
// that underflows strays at most a further 2^-150, 12 of them at most. S is at most M * G, M the
// largest |x| of the region and G = sum |w[k]|. So no point of the region exceeds
// M * G * (1 + g) + 12 * 2^-150. The gain used here is G, summed in doubles, times 1 + 2^-18:
// above G * (1 + g) with room for the rounding of that sum and of the division below
// (1 + 2^-18 > (1 + g) (1 + 2^-50)); the absolute margin 2^-140 is above 12 * 2^-150. A region
// is skipped only where M * gain + 2^-140 does not exceed what the call already reads (the
// samples' own peak, the phases measured before, a level the caller needs beaten), or where M
// is 0 and every product and sum is a zero: no point of it could raise the reading, and the
// reading is the same, bit for bit, as that of every point. A sine near full scale is
// interpolated everywhere; programme, whose loud frames are few, in few places; silence nowhere.
constexpr double RoundingMargin = 1.0 + 0x1p-18;
constexpr double UnderflowMargin = 0x1p-140;

// A bound no point of weights exceeds above its samples' largest magnitude.
double GainBound(const std::array<float, TapCount>& weights) {
  double gain = 0.0;
  for (const float w : weights) gain += std::fabs(static_cast<double>(w));
  return gain * RoundingMargin;
}

// The largest magnitude of each region's samples, regions from `from` on, whole regions only.
void RegionLargest(const float* window, std::size_t from, std::size_t to, float* largest) {
  for (std::size_t i = from; i + RegionIntervals <= to; i += RegionIntervals) {
    const float* x = window + i + 1;
    Float4 m = Max4(Max4(Unsigned4(Load4(x)), Unsigned4(Load4(x + 4))),
                    Max4(Unsigned4(Load4(x + 8)), Unsigned4(Load4(x + 12))));
    m = Max4(m, Unsigned4(Load4(x + RegionReach - 4)));
    *largest++ = LargestOf(m);
  }
}

// The largest magnitude, as four lanes, of the points weights describes in the regions listed.
// Eight floats at a time where the processor has AVX, else four: the same products and sums in
// the same order either way, so the same figures bit for bit.
using Float8 = float __attribute__((vector_size(32)));

#if defined(__x86_64__)
#define PPM_WITH_AVX_IF_ANY __attribute__((target_clones("avx", "default")))
#else
#define PPM_WITH_AVX_IF_ANY
#endif

PPM_WITH_AVX_IF_ANY Float4 LargestOfRegions(
    const std::array<float, TapCount>& weights, const float* window, const std::uint16_t* regions,
    std::size_t count) {
  Float8 largest{};
  for (std::size_t r = 0; r < count; ++r) {
    const float* x = window + regions[r] + 1;
    Float8 sum{};
    for (std::size_t k = 0; k < TapCount; ++k) {
      Float8 samples;
      std::memcpy(&samples, x + k, sizeof samples);
      sum += weights[k] * samples;
    }
    const Float8 magnitude = sum < 0.0F ? -sum : sum;
    largest = largest > magnitude ? largest : magnitude;
  }
  Float4 low;
  Float4 high;
  std::memcpy(&low, &largest, sizeof low);
  std::memcpy(&high, reinterpret_cast<const char*>(&largest) + sizeof low, sizeof high);
  return Max4(low, high);
}

// The largest magnitude of the points weights describes, for the intervals `from` to `to` of a
// window, or no more than `floor` where none exceeds it: regionLargest is RegionLargest's, and
// regions has room for the index of every region. The regions to interpolate are listed first,
// without a branch, so that the interpolation's loop is not broken by a guess at every region.
double LargestPoint(const std::array<float, TapCount>& weights, double gain, const float* window,
                    std::size_t from, std::size_t to, const float* regionLargest, double floor,
                    std::uint16_t* regions) {
  // A region is interpolated where its largest sample exceeds `least`: the largest float M with
  // M * gain + 2^-140 within the floor (the division's rounding inside the gain's margin, the
  // float rounded toward 0), and never below 0, the largest magnitude of silence. A floor below
  // 0 keeps every region.
  float least = -1.0F;
  if (floor >= 0.0) {
    const double limit = (floor - UnderflowMargin) / gain;
    least = static_cast<float>(limit);
    if (static_cast<double>(least) > limit) least = std::nextafter(least, 0.0F);
    least = std::max(least, 0.0F);
  }
  std::size_t count = 0;
  std::size_t i = from;
  for (; i + RegionIntervals <= to; i += RegionIntervals) {
    regions[count] = static_cast<std::uint16_t>(i);
    count += *regionLargest++ > least ? 1 : 0;
  }
  Float4 largest = LargestOfRegions(weights, window, regions, count);
  float rest = 0.0F;
  for (; i < to; ++i) {
    float point = 0.0F;
    for (std::size_t k = 0; k < TapCount; ++k) point += weights[k] * window[i + 1 + k];
    rest = std::max(rest, std::fabs(point));
  }
  return static_cast<double>(std::max(rest, LargestOf(largest)));
}

}  // namespace

TruePeak::TruePeak(SampleRate rate, Points points)
    : Oversampling(OversamplingAt(rate)), Skipping(points == Points::WherePeakCanBe) {
  for (int p = 1; p < Oversampling; ++p) {
    Weights.push_back(PointWeights(static_cast<double>(p) / Oversampling));
    Gains.push_back(GainBound(Weights.back()));
  }
  for (std::vector<float>& window : Windows) window.assign(TapCount + PieceFrames, 0.0F);
  Reach.assign(PieceFrames / RegionIntervals + 1, 0.0F);
  Regions.assign(PieceFrames / RegionIntervals + 1, 0);
}

ChannelPeaks TruePeak::Interpolate(std::size_t frames, ChannelPeaks floor) {
  const std::size_t skipped = std::min(Dropped, frames);
  Dropped -= skipped;
  ChannelPeaks peaks;
  for (std::size_t c = 0; c < Channels; ++c) {
    const float* window = Windows[c].data();
    RegionLargest(window, skipped, frames, Reach.data());
    double& peak = c == 0 ? peaks.A : peaks.B;
    const double least = c == 0 ? floor.A : floor.B;
    for (std::size_t p = 0; p < Weights.size(); ++p) {
      // Below every bound, for every point computed.
      const double beat = Skipping ? std::max(least, peak) : -1.0;
      peak = std::max(peak, LargestPoint(Weights[p], Gains[p], window, skipped, frames,
                                         Reach.data(), beat, Regions.data()));
    }
  }
  // The piece's last 12 samples are the next piece's past.
  for (std::vector<float>& window : Windows) {
    std::copy(window.begin() + static_cast<std::ptrdiff_t>(frames),
              window.begin() + static_cast<std::ptrdiff_t>(frames + TapCount), window.begin());
  }
  return peaks;
}

ChannelPeaks TruePeak::Add(std::span<const float> interleaved, double beat) {
  if (interleaved.size() % Channels != 0) {
    throw std::invalid_argument("Frames come as pairs of A and B: " +
                                std::to_string(interleaved.size()) +
                                " samples are no whole number of frames");
  }
  ChannelPeaks peaks;
  // The samples themselves: the interpolated signal passes through them, and a true peak below
  // the sample peak would only puzzle.
  for (std::size_t k = 0; k < interleaved.size(); k += Channels) {
    peaks.A = std::max(peaks.A, static_cast<double>(std::fabs(interleaved[k])));
    peaks.B = std::max(peaks.B, static_cast<double>(std::fabs(interleaved[k + 1])));
  }
  if (Weights.empty()) return peaks;

  const std::size_t frames = interleaved.size() / Channels;
  // Digital silence after silence: every point is interpolated from zeros alone and is 0, and
  // the windows' past stays zeros (+0 or -0, which no sum tells apart from the other but by
  // the sign of a zero). Nothing to compute, only the dropped intervals to count.
  if (Skipping && peaks.A == 0.0 && peaks.B == 0.0 && PastSilent()) {
    Dropped -= std::min(Dropped, frames);
    return peaks;
  }
  for (std::size_t done = 0; done < frames;) {
    const std::size_t take = std::min(PieceFrames, frames - done);
    for (std::size_t k = 0; k < take; ++k) {
      Windows[0][TapCount + k] = interleaved[Channels * (done + k)];
      Windows[1][TapCount + k] = interleaved[Channels * (done + k) + 1];
    }
    const ChannelPeaks points =
        Interpolate(take, {std::max(peaks.A, beat), std::max(peaks.B, beat)});
    peaks.A = std::max(peaks.A, points.A);
    peaks.B = std::max(peaks.B, points.B);
    done += take;
  }
  return peaks;
}

bool TruePeak::PastSilent() const {
  for (const std::vector<float>& window : Windows) {
    for (std::size_t k = 0; k < TapCount; ++k) {
      if (window[k] != 0.0F) return false;
    }
  }
  return true;
}

ChannelPeaks TruePeak::Flush() {
  if (Weights.empty()) return {};
  // The points of the last 6 intervals wait for the samples after them.
  for (std::vector<float>& window : Windows) {
    std::fill(window.begin() + TapCount, window.begin() + TapCount + TapCount / 2, 0.0F);
  }
  return Interpolate(TapCount / 2, {});
}

void TruePeak::Reset() {
  Dropped = 0;
  for (std::vector<float>& window : Windows) std::fill(window.begin(), window.end(), 0.0F);
}

void TruePeak::Prime(std::span<const float> past) {
  Reset();
  if (past.size() % Channels != 0) {
    throw std::invalid_argument("Frames come as pairs of A and B: " + std::to_string(past.size()) +
                                " samples are no whole number of frames");
  }
  const std::size_t frames = std::min(past.size() / Channels, TapCount);
  const std::span<const float> kept = past.last(Channels * frames);
  for (std::size_t k = 0; k < frames; ++k) {
    Windows[0][TapCount - frames + k] = kept[Channels * k];
    Windows[1][TapCount - frames + k] = kept[Channels * k + 1];
  }
  // The 6 intervals that end at or before the first frame to come lie in the past.
  if (!Weights.empty()) Dropped = TapCount / 2;
}

void TruePeak::DropPending() {
  // The 6 intervals still waiting for their samples after, and the 5 after the last frame given
  // whose points are still interpolated from it.
  if (!Weights.empty()) Dropped = TapCount - 1;
}

}  // namespace ppm
