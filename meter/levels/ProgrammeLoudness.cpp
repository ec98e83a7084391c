#include "meter/levels/ProgrammeLoudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

namespace ppm {

namespace {

// A and B, with BS.1770's weight of 1 each.
constexpr std::array<LoudnessWeight, 2> TwoChannels{LoudnessWeight::Full, LoudnessWeight::Full};
constexpr unsigned long StepMs = 10;
// Below this a 10 ms step would hold no frame.
constexpr std::int32_t LowestFramesPerSecond = 100;

struct StateRelease {
  void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};
using State = std::unique_ptr<ebur128_state, StateRelease>;

std::optional<double> LufsIfAny(bool defined, double energy) {
  if (!defined || !(energy > 0.0)) return std::nullopt;
  return GatedBlocks::LufsOf(energy);
}

// A window below the absolute gate reads as nothing: what it holds is silence, or the K-weighting's
// tail decaying after the sound stopped (down to thousands of dB below full scale), which no
// figure of a programme's loudness should show.
std::optional<double> WindowLufs(bool defined, double energy) {
  const std::optional<double> lufs = LufsIfAny(defined, energy);
  if (lufs && *lufs < GatedBlocks::AbsoluteGateLufs) return std::nullopt;
  return lufs;
}

// The library's channel of each weight: it weights its surround channels (at 110 degrees) by
// 1.41 and its front ones by 1, and leaves an unused one out.
int LibraryChannel(LoudnessWeight weight) {
  switch (weight) {
    case LoudnessWeight::Surround:
      return EBUR128_LEFT_SURROUND;
    case LoudnessWeight::Excluded:
      return EBUR128_UNUSED;
    case LoudnessWeight::Full:
      break;
  }
  return EBUR128_CENTER;
}

}  // namespace

// The K-weighting and the last 400 ms of K-weighted frames, of which only the last step's are
// read. It runs from the start without a break: a reset clears the blocks, not the filter.
struct ProgrammeLoudness::Library {
  State Weighting;
};

ProgrammeLoudness::ProgrammeLoudness(SampleRate rate, LoudnessHistory history)
    : ProgrammeLoudness(rate, history, TwoChannels) {}

ProgrammeLoudness::ProgrammeLoudness(SampleRate rate, LoudnessHistory history,
                                     std::span<const LoudnessWeight> weights)
    : FramesPerSecond(rate.FramesPerSecond),
      ChannelCount(static_cast<unsigned>(weights.size())),
      StepFrames(static_cast<std::size_t>(rate.FramesPerSecond) * StepMs / 1000),
      Blocks(history),
      Peaks(rate) {
  if (rate.FramesPerSecond < LowestFramesPerSecond) {
    throw std::runtime_error("Cannot measure loudness at " + std::to_string(rate.FramesPerSecond) +
                             " frames per second: it needs at least " +
                             std::to_string(LowestFramesPerSecond));
  }
  if (weights.empty()) throw std::invalid_argument("A loudness measurement needs a channel");
  // libebur128 fills tables shared by every measurement in ebur128_init: measurements started on
  // several threads at once (the file analysis's jobs) take turns here.
  static std::mutex Starting;
  std::unique_lock<std::mutex> turn(Starting);
  State state(ebur128_init(ChannelCount, static_cast<unsigned long>(rate.FramesPerSecond),
                           EBUR128_MODE_M));
  if (!state) {
    throw std::runtime_error("Cannot start the loudness measurement at " +
                             std::to_string(rate.FramesPerSecond) +
                             " frames per second: libebur128 does not take that rate, or "
                             "memory ran out");
  }
  turn.unlock();
  // Two channels of the weight 1 are the library's own first two, left and right.
  if (!std::equal(weights.begin(), weights.end(), TwoChannels.begin(), TwoChannels.end())) {
    for (unsigned c = 0; c < ChannelCount; ++c) {
      ebur128_set_channel(state.get(), c, LibraryChannel(weights[c]));
    }
  }
  for (unsigned c = 2; c < ChannelCount; c += 2) FurtherPeaks.emplace_back(rate);
  Meter = std::make_unique<Library>(Library{std::move(state)});
}

ProgrammeLoudness::~ProgrammeLoudness() = default;

void ProgrammeLoudness::AddBlock(const FrameBlock& block) {
  const std::span<const std::int32_t> a = block.Channel(0);
  const std::span<const std::int32_t> b = block.Channel(1);
  const std::size_t frames = a.size();
  for (std::size_t k = 0; k < frames; ++k) {
    DecodedFloats[2 * k] = static_cast<float>(a[k]) / 32768.0F;
    DecodedFloats[2 * k + 1] = static_cast<float>(b[k]) / 32768.0F;
  }
  Feed(DecodedFloats.data(), frames);
  if (!TruePeakOn) return;
  const ChannelPeaks peaks =
      Peaks.Add(std::span<const float>(DecodedFloats).first(2 * frames), HighestPeak);
  HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
}

void ProgrammeLoudness::AddFrames(std::span<const float> interleaved) {
  if (interleaved.size() % ChannelCount != 0) {
    const std::string frame = ChannelCount == 2 ? std::string("pairs of A and B")
                                                : std::to_string(ChannelCount) + " samples each";
    throw std::invalid_argument("Float frames come as " + frame + ": " +
                                std::to_string(interleaved.size()) +
                                " samples are no whole number of frames");
  }
  Feed(interleaved.data(), interleaved.size() / ChannelCount);
  if (TruePeakOn) AddPeaks(interleaved);
}

// Two channels straight through, as the live meter's; of more, pair by pair.
void ProgrammeLoudness::AddPeaks(std::span<const float> interleaved) {
  if (ChannelCount == 2) {
    const ChannelPeaks peaks = Peaks.Add(interleaved, HighestPeak);
    HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
    return;
  }
  const std::size_t frames = interleaved.size() / ChannelCount;
  PairFrames.resize(2 * frames);
  for (unsigned first = 0; first < ChannelCount; first += 2) {
    for (std::size_t k = 0; k < frames; ++k) {
      PairFrames[2 * k] = interleaved[ChannelCount * k + first];
      PairFrames[2 * k + 1] =
          first + 1 < ChannelCount ? interleaved[ChannelCount * k + first + 1] : 0.0F;
    }
    TruePeak& pair = first == 0 ? Peaks : FurtherPeaks[first / 2 - 1];
    const ChannelPeaks peaks = pair.Add(PairFrames, HighestPeak);
    HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
  }
}

void ProgrammeLoudness::PrimeTruePeak(const RecentFrames& before) {
  if (before.Empty()) return;
  std::array<float, 2 * RecentFrames::Count> past{};
  const std::span<const StereoFrame, RecentFrames::Count> frames = before.Recorded();
  for (std::size_t k = 0; k < frames.size(); ++k) {
    past[2 * k] = static_cast<float>(frames[k].A) / 32768.0F;
    past[2 * k + 1] = static_cast<float>(frames[k].B) / 32768.0F;
  }
  Peaks.Prime(past);
}

void ProgrammeLoudness::Finish() {
  const ChannelPeaks peaks = Peaks.Flush();
  HighestPeak = std::max({HighestPeak, peaks.A, peaks.B});
  for (TruePeak& pair : FurtherPeaks) {
    const ChannelPeaks further = pair.Flush();
    HighestPeak = std::max({HighestPeak, further.A, further.B});
  }
}

void ProgrammeLoudness::Feed(const float* interleaved, std::size_t frames) {
  // In pieces that end where a 10 ms step ends.
  for (std::size_t done = 0; done < frames;) {
    const std::size_t take = std::min(frames - done, StepFrames - FramesInStep);
    // In mode M the library keeps no blocks, and fails only on arguments it never gets here.
    ebur128_add_frames_float(Meter->Weighting.get(), interleaved + ChannelCount * done, take);
    done += take;
    FramesInStep += take;
    if (FramesInStep == StepFrames) CloseStep();
  }
}

void ProgrammeLoudness::CloseStep() {
  double stepLufs = 0.0;
  ebur128_loudness_window(Meter->Weighting.get(), StepMs, &stepLufs);  // within its 400 ms
  Newest = (Newest + 1) % ShortTermSteps;
  StepEnergies[static_cast<std::size_t>(Newest)] = GatedBlocks::EnergyOf(stepLufs);
  FramesInStep = 0;
  ++StepsSinceStart;
  ++StepsSinceReset;
  MomentaryEnergy = MeanOfLastSteps(MomentarySteps);
  ShortTermEnergy = MeanOfLastSteps(ShortTermSteps);
  // The first window of the highest value keeps its place: a steady tone's is where it began.
  if (StepsSinceReset >= MomentarySteps && MomentaryEnergy > MaxMomentaryEnergy) {
    MaxMomentaryEnergy = MomentaryEnergy;
    MaxMomentaryStep = StepsSinceStart;
  }
  if (StepsSinceReset >= ShortTermSteps && ShortTermEnergy > MaxShortTermEnergy) {
    MaxShortTermEnergy = ShortTermEnergy;
    MaxShortTermStep = StepsSinceStart;
  }
  // The blocks overlap by three quarters (400 ms) and by 29 in 30 (3 s), one every 100 ms from
  // the first window that lies wholly after the reset.
  if (StepsSinceReset > 0 && StepsSinceReset % BlockSteps == 0) {
    if (StepsSinceReset >= MomentarySteps) Blocks.AddGatingBlock(MomentaryEnergy);
    if (StepsSinceReset >= ShortTermSteps) Blocks.AddRangeBlock(ShortTermEnergy);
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

void ProgrammeLoudness::Reset() {
  Blocks.Clear();
  HighestPeak = 0.0;
  Peaks.DropPending();
  for (TruePeak& pair : FurtherPeaks) pair.DropPending();
  StepsSinceReset = FramesInStep == 0 ? 0 : -1;
  MaxMomentaryEnergy = 0.0;
  MaxShortTermEnergy = 0.0;
}

LoudnessReading ProgrammeLoudness::Read() const {
  LoudnessReading reading;
  reading.MomentaryLufs = WindowLufs(StepsSinceStart >= MomentarySteps, MomentaryEnergy);
  reading.ShortTermLufs = WindowLufs(StepsSinceStart >= ShortTermSteps, ShortTermEnergy);
  reading.MaxMomentaryLufs = LufsIfAny(true, MaxMomentaryEnergy);
  reading.MaxShortTermLufs = LufsIfAny(true, MaxShortTermEnergy);
  const auto endSeconds = [this](bool defined, long long step) -> std::optional<double> {
    if (!defined) return std::nullopt;
    return static_cast<double>(step) * static_cast<double>(StepFrames) /
           static_cast<double>(FramesPerSecond);
  };
  reading.MaxMomentaryEndSeconds =
      endSeconds(reading.MaxMomentaryLufs.has_value(), MaxMomentaryStep);
  reading.MaxShortTermEndSeconds =
      endSeconds(reading.MaxShortTermLufs.has_value(), MaxShortTermStep);
  reading.IntegratedLufs = Blocks.IntegratedLufs();
  reading.RangeLu = Blocks.RangeLu();
  if (HighestPeak > 0.0) reading.TruePeakDbtp = 20.0 * std::log10(HighestPeak);
  return reading;
}

}  // namespace ppm
