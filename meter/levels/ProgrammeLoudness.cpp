#include "meter/levels/ProgrammeLoudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace ppm {

namespace {

constexpr unsigned Channels = 2;  // A and B, with BS.1770's weight of 1 each
constexpr unsigned long StepMs = 10;
// Below this a 10 ms step would hold no frame.
constexpr std::int32_t LowestFramesPerSecond = 100;
// The gate under which a block does not count, integrated and range alike.
constexpr double AbsoluteGateLufs = -70.0;

struct StateRelease {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateRelease>;

State MakeState(SampleRate rate, int mode) {
  State state(ebur128_init(Channels, static_cast<unsigned long>(rate.FramesPerSecond), mode));
  if (!state) {
    throw std::runtime_error("Cannot start the loudness measurement at " +
                             std::to_string(rate.FramesPerSecond) +
                             " frames per second: libebur128 does not take that rate, or "
                             "memory ran out");
  }
  return state;
}

int ProgrammeMode(LoudnessHistory history) {
  const int mode = EBUR128_MODE_I | EBUR128_MODE_LRA;
  return history == LoudnessHistory::Histogram ? (mode | EBUR128_MODE_HISTOGRAM) : mode;
}

int AddTo(ebur128_state* state, const short* interleaved, std::size_t frames) {
  return ebur128_add_frames_short(state, interleaved, frames);
}

int AddTo(ebur128_state* state, const float* interleaved, std::size_t frames) {
  return ebur128_add_frames_float(state, interleaved, frames);
}

// libebur128's own conversion, both ways, so that a step's loudness turns back into exactly
// the mean square it was computed from.
double EnergyOf(double lufs) {
  return std::isfinite(lufs) ? std::pow(10.0, (lufs + 0.691) / 10.0) : 0.0;
}
double LufsOf(double energy) { return 10.0 * std::log10(energy) - 0.691; }

std::optional<double> LufsIfAny(bool defined, double energy) {
  if (!defined || !(energy > 0.0)) return std::nullopt;
  return LufsOf(energy);
}

}  // namespace

// One measurement holds the gating blocks, the range's blocks and the K-weighted frames of the
// last 3 s since the reset; the 10 ms steps of the momentary and short-term windows are taken from
// its K-weighted frames. A reset replaces it by a fresh one, whose K-weighting starts from rest:
// the one before goes on for a second beside it, long enough for the fresh filter's start to have
// died away (its slowest pole, the 38 Hz high-pass, falls by some 2000 dB in a second), and gives
// the steps meanwhile, so that the windows read across a reset without a seam. Only in that
// second is every frame K-weighted twice.
struct ProgrammeLoudness::Library {
  SampleRate Rate;
  LoudnessHistory History;
  State Programme;
  State Bridge;  // the measurement before the last reset, while it still gives the steps
};

ProgrammeLoudness::ProgrammeLoudness(SampleRate rate, LoudnessHistory history)
    : StepFrames(static_cast<std::size_t>(rate.FramesPerSecond) * StepMs / 1000),
      HundredMsFrames((static_cast<std::size_t>(rate.FramesPerSecond) + 5) / 10),
      Peaks(rate) {
  if (rate.FramesPerSecond < LowestFramesPerSecond) {
    throw std::runtime_error("Cannot measure loudness at " + std::to_string(rate.FramesPerSecond) +
                             " frames per second: it needs at least " +
                             std::to_string(LowestFramesPerSecond));
  }
  Meters = std::make_unique<Library>(
      Library{rate, history, MakeState(rate, ProgrammeMode(history)), State{}});
}

ProgrammeLoudness::~ProgrammeLoudness() = default;

void ProgrammeLoudness::AddBuffer(std::span<const std::byte, BufferBytes> block) {
  AddBuffers(block);
}

void ProgrammeLoudness::AddBuffers(std::span<const std::byte> blocks) {
  if (blocks.size() % BufferBytes != 0) {
    throw std::invalid_argument("Capture buffers come whole: " + std::to_string(blocks.size()) +
                                " bytes are no whole number of them");
  }
  for (std::size_t at = 0; at < blocks.size();) {
    const std::size_t bytes = std::min(blocks.size() - at, Decoded.size() / 2 * BytesPerFrame);
    const std::size_t frames = bytes / BytesPerFrame;
    for (std::size_t k = 0; k < frames; ++k) {
      const StereoFrame frame = DecodeFrame(blocks.data() + at + k * BytesPerFrame);
      Decoded[2 * k] = static_cast<short>(frame.A);
      Decoded[2 * k + 1] = static_cast<short>(frame.B);
      DecodedFloats[2 * k] = static_cast<float>(frame.A) / 32768.0F;
      DecodedFloats[2 * k + 1] = static_cast<float>(frame.B) / 32768.0F;
    }
    Feed(Decoded.data(), frames);
    const ChannelPeaks peaks = Peaks.Add(std::span<const float>(DecodedFloats).first(2 * frames));
    HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
    at += bytes;
  }
}

void ProgrammeLoudness::AddFrames(std::span<const float> interleaved) {
  if (interleaved.size() % Channels != 0) {
    throw std::invalid_argument("Float frames come as pairs of A and B: " +
                                std::to_string(interleaved.size()) +
                                " samples are no whole number of frames");
  }
  Feed(interleaved.data(), interleaved.size() / Channels);
  const ChannelPeaks peaks = Peaks.Add(interleaved);
  HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
}

void ProgrammeLoudness::Finish() {
  const ChannelPeaks peaks = Peaks.Flush();
  HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
}

template <typename Sample>
void ProgrammeLoudness::Feed(const Sample* interleaved, std::size_t frames) {
  // In pieces that end where a 10 ms step ends, and where the library takes a range block until
  // one has counted, to see whether it did.
  for (std::size_t done = 0; done < frames;) {
    std::size_t take = std::min(frames - done, StepFrames - FramesInStep);
    if (!RangeHasBlock) take = std::min(take, FramesToNextRangeBlock());
    const Sample* piece = interleaved + Channels * done;
    if (AddTo(Meters->Programme.get(), piece, take) != EBUR128_SUCCESS) {
      throw std::runtime_error("The loudness measurement ran out of memory for its blocks");
    }
    // The measurement before the reset gives only steps; its blocks are no longer read, and in
    // the exact history it may run out of memory for them without harm.
    if (Meters->Bridge) AddTo(Meters->Bridge.get(), piece, take);
    done += take;
    FramesInStep += take;
    FramesSinceReset += take;
    if (!RangeHasBlock) CheckForRangeBlock();
    if (FramesInStep == StepFrames) CloseStep();
  }
}

void ProgrammeLoudness::CloseStep() {
  ebur128_state* steps = Meters->Bridge ? Meters->Bridge.get() : Meters->Programme.get();
  double stepLufs = 0.0;
  ebur128_loudness_window(steps, StepMs, &stepLufs);  // 10 ms always fits the 3 s it keeps
  // A second after the reset the fresh measurement's steps are the old one's: the old one ends.
  if (Meters->Bridge && FramesSinceReset >= 10 * HundredMsFrames) Meters->Bridge.reset();
  Newest = (Newest + 1) % ShortTermSteps;
  StepEnergies[static_cast<std::size_t>(Newest)] = EnergyOf(stepLufs);
  FramesInStep = 0;
  ++StepsSinceStart;
  ++StepsSinceReset;
  MomentaryEnergy = MeanOfLastSteps(MomentarySteps);
  ShortTermEnergy = MeanOfLastSteps(ShortTermSteps);
  if (StepsSinceReset >= MomentarySteps) {
    MaxMomentaryEnergy = std::max(MaxMomentaryEnergy, MomentaryEnergy);
  }
  if (StepsSinceReset >= ShortTermSteps) {
    MaxShortTermEnergy = std::max(MaxShortTermEnergy, ShortTermEnergy);
  }
}

// Summed afresh at every step rather than kept as a running sum, so that a day of additions and
// subtractions leaves no rounding behind: 340 additions every 10 ms.
double ProgrammeLoudness::MeanOfLastSteps(int steps) const {
  double sum = 0.0;
  for (int k = 0; k < steps; ++k) {
    sum += StepEnergies[static_cast<std::size_t>((Newest - k + ShortTermSteps) % ShortTermSteps)];
  }
  return sum / steps;
}

// libebur128 takes its first range block 3 s after the start and then one every second, each at
// the end of a 100 ms gating block.
std::size_t ProgrammeLoudness::FramesToNextRangeBlock() const {
  const std::size_t first = 30 * HundredMsFrames;
  const std::size_t every = 10 * HundredMsFrames;
  if (FramesSinceReset < first) return first - FramesSinceReset;
  return every - (FramesSinceReset - first) % every;
}

void ProgrammeLoudness::CheckForRangeBlock() {
  const std::size_t first = 30 * HundredMsFrames;
  const std::size_t every = 10 * HundredMsFrames;
  if (FramesSinceReset < first || (FramesSinceReset - first) % every != 0) return;
  double blockLufs = 0.0;
  ebur128_loudness_shortterm(Meters->Programme.get(), &blockLufs);
  RangeHasBlock = blockLufs >= AbsoluteGateLufs;
}

void ProgrammeLoudness::Reset() {
  State fresh = MakeState(Meters->Rate, ProgrammeMode(Meters->History));
  // A reset within the second after the last keeps the bridge it has: its filter has run on
  // without a break.
  if (!Meters->Bridge) Meters->Bridge = std::move(Meters->Programme);
  Meters->Programme = std::move(fresh);
  FramesSinceReset = 0;
  RangeHasBlock = false;
  HighestPeak = 0.0;
  Peaks.DropPending();
  StepsSinceReset = FramesInStep == 0 ? 0 : -1;
  MaxMomentaryEnergy = 0.0;
  MaxShortTermEnergy = 0.0;
}

LoudnessReading ProgrammeLoudness::Read() const {
  ebur128_state* programme = Meters->Programme.get();
  LoudnessReading reading;
  reading.MomentaryLufs = LufsIfAny(StepsSinceStart >= MomentarySteps, MomentaryEnergy);
  reading.ShortTermLufs = LufsIfAny(StepsSinceStart >= ShortTermSteps, ShortTermEnergy);
  reading.MaxMomentaryLufs = LufsIfAny(true, MaxMomentaryEnergy);
  reading.MaxShortTermLufs = LufsIfAny(true, MaxShortTermEnergy);

  double integrated = 0.0;
  ebur128_loudness_global(programme, &integrated);
  if (std::isfinite(integrated)) reading.IntegratedLufs = integrated;

  if (RangeHasBlock) {
    double range = 0.0;
    if (ebur128_loudness_range(programme, &range) != EBUR128_SUCCESS) {
      throw std::runtime_error("The loudness range ran out of memory for its blocks");
    }
    reading.RangeLu = range;
  }

  if (HighestPeak > 0.0) reading.TruePeakDbtp = 20.0 * std::log10(HighestPeak);
  return reading;
}

}  // namespace ppm
