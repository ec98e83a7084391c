#pragma once
// The loudness of the recorded programme after EBU R 128 (ITU-R BS.1770-4 weighting and gating,
// EBU Tech 3342 loudness range): momentary (400 ms), short-term (3 s), integrated and loudness
// range since the last reset, the highest true peak, and the highest momentary and short-term
// values since the reset. It measures the two recorded channels A and B as they were recorded,
// never what the dials show, so M-S has no bearing on it. The file analysis also measures a
// surround file's every channel, each with its BS.1770 weight (LoudnessWeight).
//
// libebur128 K-weights the frames and gives the mean square of every 10 ms step; the windows
// are the means of the last 40 and 300 steps, and every 100 ms the momentary window is a
// gating block of the integrated loudness and the short-term window a block of the range. So
// each K-weighted frame is summed once, in its step, where the library's own gating sums it
// seven times over (four gating blocks and three range blocks hold it), and the range takes
// Tech 3342's ten blocks a second where the library takes one.
//
// The live meter feeds it every capture buffer for as long as it runs, a whole day or more; the
// file analysis feeds it a file's float frames. Both feed the same state, buffer by buffer, on
// whichever one thread owns the object. libebur128 (1.2.6) fills tables shared by all its
// measurements whenever one starts, so construction belongs to one thread at a time.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/FrameBlock.h"
#include "core/SampleRate.h"
#include "core/StereoFrames.h"
#include "meter/levels/GatedBlocks.h"
#include "meter/levels/RecentFrames.h"
#include "meter/levels/TruePeak.h"

namespace ppm {

// A channel's part in the loudness, after ITU-R BS.1770-4's weights by a loudspeaker's place: a
// front or back channel counts with a weight of 1, a surround channel between 60 and 120 degrees
// off the front with 1.41 (+1.5 dB), the low-frequency effects channel not at all.
enum class LoudnessWeight {
  Full,      // 1.0
  Surround,  // 1.41
  Excluded,  // 0
};

// One reading. A value the standard leaves undefined is empty, never -inf or NaN: momentary and
// short-term until their window has been filled once, and while they lie below the -70 LUFS
// absolute gate (silence, and the K-weighting's decaying tail after it); integrated until
// a 400 ms block since the reset rises above the -70 LUFS gate; the range until a 3 s block
// does; the true peak until a sample other than zero arrives.
struct LoudnessReading {
  std::optional<double> MomentaryLufs;     // the last 400 ms, ungated
  std::optional<double> ShortTermLufs;     // the last 3 s, ungated
  std::optional<double> IntegratedLufs;    // since the reset, gated at -70 LUFS and -10 LU
  std::optional<double> RangeLu;           // loudness range since the reset, in LU
  std::optional<double> TruePeakDbtp;      // the higher channel's true peak since the reset
  // The highest momentary and short-term values since the reset, of windows that began after it,
  // taken every 10 ms, whether above the -70 LUFS gate or not: the loudest a programme was, however
  // quiet.
  std::optional<double> MaxMomentaryLufs;
  std::optional<double> MaxShortTermLufs;
  // Where the highest of each was read: the end of its window, in seconds from the first frame
  // given; empty while there is no highest value.
  std::optional<double> MaxMomentaryEndSeconds;
  std::optional<double> MaxShortTermEndSeconds;
};

class ProgrammeLoudness {
 public:
  // rate is the frames' rate; at least 100 frames a second. Throws std::runtime_error, with a
  // text that says why, when libebur128 cannot start a measurement (a rate it does not take,
  // no memory).
  ProgrammeLoudness(SampleRate rate, LoudnessHistory history);
  // The same of weights.size() channels (at least one), each with its weight: AddFrames then takes
  // frames of that many samples, and the true peak is the highest of them all. The live meter's
  // blocks (AddBlock, AddBuffer, PrimeTruePeak) are of two channels only.
  ProgrammeLoudness(SampleRate rate, LoudnessHistory history,
                    std::span<const LoudnessWeight> weights);
  ~ProgrammeLoudness();
  ProgrammeLoudness(const ProgrammeLoudness&) = delete;
  ProgrammeLoudness& operator=(const ProgrammeLoudness&) = delete;

  // One block of 16-bit samples as recorded, its channels 0 and 1 as A and B (a capture buffer's
  // 600 frames). Allocates nothing in Histogram mode (Exact mode keeps 16 bytes per 100 ms);
  // throws std::runtime_error only when Exact mode runs out of memory. Some 15 us of one core
  // with warm caches: the K-weighting and the true peak's oversampling. The live meter hands
  // blocks over in groups, one after another: the filters' code and state, cold after the rest of
  // a metering cycle, are then fetched once for the group.
  void AddBlock(const FrameBlock& block);
  // The same of a capture buffer as recorded (600 frames of 16-bit little-endian A and B),
  // decoded as the metering cycle does it: for a caller that holds the bytes alone.
  void AddBuffer(std::span<const std::byte, BufferBytes> block) { AddBlock(CaptureBlock(block)); }
  // Frames of A then B (of every channel, in order, when constructed with weights) as floats, 1.0
  // being digital full scale, any number of frames at a time (a sample count that is no whole
  // number of frames throws std::invalid_argument). Fed through the same state as the buffers,
  // without rounding to 16 bits.
  void AddFrames(std::span<const float> interleaved);

  // Before the first buffer of a measurement that starts in the middle of a recording (the strip
  // turned on): the frames recorded just before it become the true peak's past, so that a steady
  // tone is not read as a step up from silence. Nothing, if nothing was recorded yet.
  void PrimeTruePeak(const RecentFrames& before);

  // Whether the true peak is measured, from the next frames on; it is unless switched off. The
  // file analysis measures each channel's true peak on its own and switches this one off: the
  // reading's true peak is then empty, and the frames cost the K-weighting alone.
  void MeasureTruePeak(bool on) { TruePeakOn = on; }

  // After a programme's last frame (the end of a file): the true peak's oversampling hands out
  // the points of the last frames it still waits to interpolate.
  void Finish();

  // Integrated, range, true peak and the highest momentary and short-term values start again
  // from the next 10 ms step on (a step the reset falls in counts for none of them); momentary
  // and short-term keep reading the last 400 ms and 3 s without a gap. Allocates nothing.
  void Reset();

  // The readings as of the last frame added, momentary and short-term as of the last 10 ms
  // step. In Histogram mode a few microseconds whatever the length, and nothing allocated; in
  // Exact mode the integrated value and the range take time in proportion to the programme
  // since the reset (about 0.3 ms after an hour), and the range copies its blocks, which throws
  // std::runtime_error if memory runs out.
  LoudnessReading Read() const;
  // The gating and range blocks since the reset, for a caller that gates programmes as one.
  const GatedBlocks& Gated() const { return Blocks; }

 private:
  struct Library;  // libebur128's state, kept out of this header

  void Feed(const float* interleaved, std::size_t frames);
  void CloseStep();
  double MeanOfLastSteps(int steps) const;

  // The momentary and short-term windows are built of 10 ms steps, so that their values, and
  // their highest values, are taken every 10 ms: a 400 ms burst read at 100 ms steps could
  // lose up to half a dB. StepFrames is the library's own 10 ms in frames, rounded down: at a
  // rate that is no multiple of 100 the windows come out a fraction of a per cent short.
  static constexpr int MomentarySteps = 40;   // 400 ms
  static constexpr int ShortTermSteps = 300;  // 3 s
  static constexpr int BlockSteps = 10;       // a gating and a range block every 100 ms

  void AddPeaks(std::span<const float> interleaved);

  std::unique_ptr<Library> Meter;
  std::int32_t FramesPerSecond;
  unsigned ChannelCount;             // samples in a frame
  std::size_t StepFrames;            // frames in a 10 ms step at this rate
  std::size_t FramesInStep = 0;      // frames of the step being gathered so far
  // The K-weighted mean square of the last ShortTermSteps steps, a ring; Newest is the slot of
  // the last step closed.
  std::array<double, ShortTermSteps> StepEnergies{};
  int Newest = ShortTermSteps - 1;
  long long StepsSinceStart = 0;     // steps closed since construction
  long long StepsSinceReset = 0;     // steps wholly after the reset (-1 while one straddles it)
  double MomentaryEnergy = 0.0;      // mean square of the last 400 ms, as of the last step
  double ShortTermEnergy = 0.0;      // mean square of the last 3 s, as of the last step
  double MaxMomentaryEnergy = 0.0;   // highest since the reset, 0 while none
  double MaxShortTermEnergy = 0.0;   // highest since the reset, 0 while none
  long long MaxMomentaryStep = 0;    // StepsSinceStart when each highest was taken
  long long MaxShortTermStep = 0;

  // The windows wholly after the reset, every 100 ms from the first on.
  GatedBlocks Blocks;

  // The true peak of A and B, and the highest since the reset (1.0 full scale).
  TruePeak Peaks;
  double HighestPeak = 0.0;
  bool TruePeakOn = true;
  // Of more than two channels, the true peak of each further pair (the last one's B silent for an
  // odd count), and one pair's frames gathered for it.
  std::vector<TruePeak> FurtherPeaks;
  std::vector<float> PairFrames;

  // One block's A and B interleaved as floats, 1.0 for 32768, kept here so that nothing is
  // allocated per buffer: what both the true peak and the K-weighting read. libebur128 turns
  // every sample it is given into a double divided by its type's full scale; the float of a
  // 16-bit sample over 32768 is exact, so it weights the very values it would from the shorts,
  // and one conversion serves both.
  std::array<float, 2 * FramesPerBuffer> DecodedFloats{};
};

}  // namespace ppm
