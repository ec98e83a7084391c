#pragma once
// The gated blocks of a programme since the reset, and the two figures they give: the integrated
// loudness (ITU-R BS.1770-4: 400 ms blocks every 100 ms, gated at -70 LUFS and then 10 LU below
// the mean of what passed) and the loudness range (EBU Tech 3342: 3 s blocks at ten a second,
// gated at -70 LUFS and then 20 LU below their mean, from the 10th to the 95th percentile of what
// is left). A block is given as its K-weighted mean square, channels summed, as the momentary and
// short-term windows have it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ppm {

// How the blocks since the reset are kept.
enum class LoudnessHistory {
  // Every block that passes the -70 LUFS gate, 16 bytes for every 100 ms of programme: the
  // standard's figures to the last digit, but the heap grows all the while (14 MB a day) and a
  // reading costs time in proportion to the programme's length. For a file's analysis.
  Exact,
  // Blocks counted in 1000 bins of 0.1 LU between -70 and +30 LUFS, each with the sum of its
  // blocks' energies: memory and the cost of a reading stay the same however long it runs. The
  // integrated value lies within about 0.05 LU of the exact one (the bin the relative gate falls
  // in counts whole; a steady programme reads exactly), the range within about 0.1 LU (its
  // percentiles are bins' middles). For the live meter, which runs for days.
  Histogram,
};

class GatedBlocks {
 public:
  // In Histogram mode the bins are allocated here, once.
  explicit GatedBlocks(LoudnessHistory history);

  // A 400 ms block for the integrated loudness and a 3 s block for the range, by their mean
  // square. A block under the -70 LUFS gate is not kept. Allocates nothing in Histogram mode;
  // in Exact mode throws std::runtime_error when memory runs out.
  void AddGatingBlock(double energy);
  void AddRangeBlock(double energy);
  // Forgets every block (a reset).
  void Clear();
  // Adds other's gating blocks to these, as if they had been measured here: programmes gated as
  // one (the loudness of an album of files). Allocates nothing in Histogram mode; the range's
  // blocks are left alone.
  void AddGatingBlocksOf(const GatedBlocks& other);

  // Empty until a block passed the -70 LUFS gate.
  std::optional<double> IntegratedLufs() const;
  // In LU. In Exact mode the percentiles are found in a copy of the blocks, which throws
  // std::runtime_error if memory runs out.
  std::optional<double> RangeLu() const;

  // The gate under which a block does not count, integrated and range alike, and under which no
  // window reads as a loudness.
  static constexpr double AbsoluteGateLufs = -70.0;

  // The K-weighted mean square and the loudness it reads as, both ways.
  static double EnergyOf(double lufs);
  static double LufsOf(double energy);

 private:
  struct Bin {
    std::int64_t Count = 0;
    double Energy = 0.0;  // the sum of its blocks' mean squares
  };
  struct Blocks {
    std::vector<double> Kept;  // Exact: every block that passed the gate
    std::vector<Bin> Bins;     // Histogram
    std::int64_t Count = 0;    // blocks that passed the gate
    double Energy = 0.0;       // and the sum of their mean squares
  };
  void Add(Blocks& blocks, double energy);
  // The mean square gateLu below the mean of the blocks kept (at least one).
  static double RelativeGate(const Blocks& blocks, double gateLu);
  // The blocks at or above the relative gate gateLu below the mean of those kept: their count
  // and energy (whole bins in Histogram mode, from the one the gate falls in).
  Bin AboveRelativeGate(const Blocks& blocks, double gateLu) const;

  LoudnessHistory History;
  Blocks Gating;
  Blocks Range;
};

}  // namespace ppm
