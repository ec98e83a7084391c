#include "meter/levels/GatedBlocks.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <stdexcept>

namespace ppm {

namespace {

constexpr double AbsoluteGateLufs = GatedBlocks::AbsoluteGateLufs;
// Below the mean of the blocks over the absolute gate: the relative gates.
constexpr double IntegratedGateLu = 10.0;
constexpr double RangeGateLu = 20.0;
// The range runs from the 10th to the 95th percentile of the blocks over both gates.
constexpr double LowPercentile = 0.10;
constexpr double HighPercentile = 0.95;

constexpr int BinCount = 1000;
constexpr double BinLu = 0.1;

// The bin a loudness falls in; everything from +30 LUFS up in the last.
std::size_t BinOf(double lufs) {
  const double bin = std::floor((lufs - AbsoluteGateLufs) / BinLu);
  return static_cast<std::size_t>(std::clamp(bin, 0.0, double{BinCount - 1}));
}

double MiddleOf(std::size_t bin) {
  return AbsoluteGateLufs + (static_cast<double>(bin) + 0.5) * BinLu;
}

// The rank of a percentile among count blocks in ascending order, the nearest one.
std::int64_t RankOf(double percentile, std::int64_t count) {
  return static_cast<std::int64_t>(std::lround(static_cast<double>(count - 1) * percentile));
}

}  // namespace

// BS.1770's own conversion: the loudness of a mean square, and back.
double GatedBlocks::EnergyOf(double lufs) {
  return std::isfinite(lufs) ? std::pow(10.0, (lufs + 0.691) / 10.0) : 0.0;
}
double GatedBlocks::LufsOf(double energy) { return 10.0 * std::log10(energy) - 0.691; }

GatedBlocks::GatedBlocks(LoudnessHistory history) : History(history) {
  if (History == LoudnessHistory::Histogram) {
    Gating.Bins.resize(BinCount);
    Range.Bins.resize(BinCount);
  }
}

void GatedBlocks::AddGatingBlock(double energy) { Add(Gating, energy); }
void GatedBlocks::AddRangeBlock(double energy) { Add(Range, energy); }

void GatedBlocks::Add(Blocks& blocks, double energy) {
  if (!(energy > 0.0)) return;
  const double lufs = LufsOf(energy);
  if (lufs < AbsoluteGateLufs) return;
  if (History == LoudnessHistory::Exact) {
    try {
      blocks.Kept.push_back(energy);
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("The loudness measurement ran out of memory for its blocks");
    }
  } else {
    Bin& bin = blocks.Bins[BinOf(lufs)];
    ++bin.Count;
    bin.Energy += energy;
  }
  ++blocks.Count;
  blocks.Energy += energy;
}

void GatedBlocks::Clear() {
  for (Blocks* blocks : {&Gating, &Range}) {
    blocks->Kept.clear();
    std::fill(blocks->Bins.begin(), blocks->Bins.end(), Bin{});
    blocks->Count = 0;
    blocks->Energy = 0.0;
  }
}

void GatedBlocks::AddGatingBlocksOf(const GatedBlocks& other) {
  if (other.History == LoudnessHistory::Exact) {
    for (const double energy : other.Gating.Kept) Add(Gating, energy);
    return;
  }
  if (History == LoudnessHistory::Histogram) {
    for (std::size_t b = 0; b < Gating.Bins.size(); ++b) {
      Gating.Bins[b].Count += other.Gating.Bins[b].Count;
      Gating.Bins[b].Energy += other.Gating.Bins[b].Energy;
    }
    Gating.Count += other.Gating.Count;
    Gating.Energy += other.Gating.Energy;
    return;
  }
  // A histogram into the exact blocks: each bin as blocks of its mean energy, which keeps the sum.
  for (const Bin& bin : other.Gating.Bins) {
    for (std::int64_t k = 0; k < bin.Count; ++k) Add(Gating, bin.Energy / static_cast<double>(bin.Count));
  }
}

double GatedBlocks::RelativeGate(const Blocks& blocks, double gateLu) {
  return blocks.Energy / static_cast<double>(blocks.Count) * std::pow(10.0, -gateLu / 10.0);
}

GatedBlocks::Bin GatedBlocks::AboveRelativeGate(const Blocks& blocks, double gateLu) const {
  const double gate = RelativeGate(blocks, gateLu);
  Bin above;
  if (History == LoudnessHistory::Exact) {
    for (const double energy : blocks.Kept) {
      if (energy < gate) continue;
      ++above.Count;
      above.Energy += energy;
    }
    return above;
  }
  for (std::size_t b = BinOf(LufsOf(gate)); b < blocks.Bins.size(); ++b) {
    above.Count += blocks.Bins[b].Count;
    above.Energy += blocks.Bins[b].Energy;
  }
  return above;
}

std::optional<double> GatedBlocks::IntegratedLufs() const {
  if (Gating.Count == 0) return std::nullopt;
  // The loudest block is never under the mean: something always passes the relative gate.
  const Bin above = AboveRelativeGate(Gating, IntegratedGateLu);
  return LufsOf(above.Energy / static_cast<double>(above.Count));
}

std::optional<double> GatedBlocks::RangeLu() const {
  if (Range.Count == 0) return std::nullopt;
  if (History == LoudnessHistory::Exact) {
    const double gate = RelativeGate(Range, RangeGateLu);
    std::vector<double> passed;
    try {
      passed.reserve(Range.Kept.size());
    } catch (const std::bad_alloc&) {
      throw std::runtime_error("The loudness range ran out of memory for its blocks");
    }
    std::copy_if(Range.Kept.begin(), Range.Kept.end(), std::back_inserter(passed),
                 [gate](double energy) { return energy >= gate; });
    const auto count = static_cast<std::int64_t>(passed.size());
    const auto at = [&passed](std::int64_t rank) {
      const auto nth = passed.begin() + static_cast<std::ptrdiff_t>(rank);
      std::nth_element(passed.begin(), nth, passed.end());
      return LufsOf(*nth);
    };
    const double lowLufs = at(RankOf(LowPercentile, count));
    return at(RankOf(HighPercentile, count)) - lowLufs;
  }
  // The bins that hold the two ranks, counted up from the bin the gate falls in.
  const std::int64_t count = AboveRelativeGate(Range, RangeGateLu).Count;
  const std::int64_t low = RankOf(LowPercentile, count);
  const std::int64_t high = RankOf(HighPercentile, count);
  std::int64_t counted = 0;
  std::optional<double> lowLufs;
  for (std::size_t b = BinOf(LufsOf(RelativeGate(Range, RangeGateLu))); b < Range.Bins.size();
       ++b) {
    counted += Range.Bins[b].Count;
    if (!lowLufs && counted > low) lowLufs = MiddleOf(b);
    if (counted > high) return MiddleOf(b) - *lowLufs;
  }
  return 0.0;  // not reached: the ranks lie within the blocks counted
}

}  // namespace ppm
