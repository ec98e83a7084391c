#include "meter/levels/TruePeak.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ppm {

namespace {

constexpr unsigned Channels = 2;
// Frames handed to the resampler at a time; room for their output is kept from the start.
constexpr std::size_t PieceFrames = 4096;
// What the resampler may hand out beyond Factor frames per frame in one call.
constexpr std::size_t OutputSlack = 1024;

int OversamplingAt(SampleRate rate) {
  if (rate.FramesPerSecond < 96000) return 4;
  if (rate.FramesPerSecond < 192000) return 2;
  return 1;
}

struct SoxrRelease {
  void operator()(soxr_t resampler) const { soxr_delete(resampler); }
};

}  // namespace

struct TruePeak::Resampler {
  std::unique_ptr<soxr, SoxrRelease> State;
};

TruePeak::TruePeak(SampleRate rate)
    : Oversampling(OversamplingAt(rate)),
      Filter(std::make_unique<Resampler>()),
      Output((PieceFrames * static_cast<std::size_t>(Oversampling) + OutputSlack) * Channels) {
  if (Oversampling == 1) return;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  // High quality: 20-bit precision, a passband to about 91 % of the input's Nyquist frequency
  // and linear phase, so that a peak keeps its shape. One thread: the meter's work runs on the
  // GUI thread and a buffer's share is too small to hand out.
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  const double in = rate.FramesPerSecond;
  Filter->State.reset(
      soxr_create(in, in * Oversampling, Channels, &error, &io, &quality, &runtime));
  if (error != nullptr || !Filter->State) {
    throw std::runtime_error(std::string("Cannot start the true-peak measurement: ") +
                             (error != nullptr ? error : "libsoxr gave no resampler"));
  }
}

TruePeak::~TruePeak() = default;

void TruePeak::Collect(std::size_t outputFrames, ChannelPeaks& peaks) {
  const std::size_t skipped = std::min(Dropped, outputFrames);
  Dropped -= skipped;
  float a = 0.0F;
  float b = 0.0F;
  for (std::size_t k = skipped; k < outputFrames; ++k) {
    a = std::max(a, std::fabs(Output[Channels * k]));
    b = std::max(b, std::fabs(Output[Channels * k + 1]));
  }
  peaks.A = std::max(peaks.A, static_cast<double>(a));
  peaks.B = std::max(peaks.B, static_cast<double>(b));
}

ChannelPeaks TruePeak::Add(std::span<const float> interleaved) {
  if (interleaved.size() % Channels != 0) {
    throw std::invalid_argument("Frames come as pairs of A and B: " +
                                std::to_string(interleaved.size()) +
                                " samples are no whole number of frames");
  }
  ChannelPeaks peaks;
  // The samples themselves: the oversampled signal passes through them, up to the filter's
  // ripple, and a true peak below the sample peak would only puzzle.
  for (std::size_t k = 0; k < interleaved.size(); k += Channels) {
    peaks.A = std::max(peaks.A, static_cast<double>(std::fabs(interleaved[k])));
    peaks.B = std::max(peaks.B, static_cast<double>(std::fabs(interleaved[k + 1])));
  }
  if (!Filter->State) return peaks;

  const std::size_t frames = interleaved.size() / Channels;
  for (std::size_t done = 0; done < frames;) {
    const std::size_t take = std::min(PieceFrames, frames - done);
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(Filter->State.get(), interleaved.data() + Channels * done, take, &used,
                 Output.data(), Output.size() / Channels, &made);
    Collect(made, peaks);
    // The output has room for everything a piece makes, so the resampler takes it whole; should
    // it ever not, the rest goes in with the next round.
    done += used;
    if (used == 0 && made == 0) break;
  }
  return peaks;
}

ChannelPeaks TruePeak::Flush() {
  ChannelPeaks peaks;
  if (!Filter->State) return peaks;
  for (;;) {
    std::size_t made = 0;
    soxr_process(Filter->State.get(), nullptr, 0, nullptr, Output.data(),
                 Output.size() / Channels, &made);
    if (made == 0) break;
    Collect(made, peaks);
  }
  return peaks;
}

void TruePeak::Reset() {
  Dropped = 0;
  if (Filter->State) soxr_clear(Filter->State.get());
}

void TruePeak::DropPending() {
  if (!Filter->State) return;
  // The delay is in output frames, and a fraction of one belongs to both sides.
  Dropped = static_cast<std::size_t>(std::ceil(soxr_delay(Filter->State.get())));
}

}  // namespace ppm
