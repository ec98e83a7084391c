#pragma once
// The stereo correlation of the two channels as recorded, A and B, whatever the dials show: how
// alike they are, +1 for the same sound on both, 0 for unrelated sounds (or a sine against its
// copy shifted by 90 degrees), -1 for one the other's inverse, which cancels when the two are
// summed to mono. The figure is the normalised product
//
//   r = <A·B> / sqrt(<A²> · <B²>)
//
// where each <> is an exponential average over the frames with a time constant of 300 ms: the
// integration libossia's correlation meter takes by default (ossia::meters::correlation, "their
// normalized cross product averaged over about integration seconds", integration = 0.3), within
// the 100 to 300 ms that hardware correlators commonly integrate over. A sample is 1.0 at
// digital full scale (32768).
//
// Where the figure is undefined:
// - Silence has no correlation: the figure is undefined while both channels lie below the floor,
//   a mean square of -70 dB relative to full scale (an RMS of -70 dBFS over the time constant,
//   0 dBFS being a full-scale square wave, so a full-scale sine's is -3 dBFS): the absolute gate
//   the loudness strip's figures go undefined under, and far above the noise of a 16-bit
//   recording's last bit (some -100 dBFS).
// - The averages start from nothing at every onset after such silence, and a figure made of a few
//   frames is no measurement (two unrelated noises read +1 or -1 on their first frame): the figure
//   stays undefined for the first 300 ms, one time constant, of sound after it.
// - A channel below the floor while the other is above it reads exactly 0, whatever the few
//   frames of it say: as an analogue correlator, a multiplier of the two channels, reads where one
//   of them carries nothing, since the product is zero.
// After the sound stops, the averages decay together and the figure holds the last programme's
// until the louder channel's mean square has fallen through the floor: some 3.2 s after a steady
// tone at -20 dBFS, 4.6 s after one at full scale.
//
// Cannot fail and allocates nothing. Runs on whichever one thread owns the object: the GUI
// thread in the running meter's cycle, the analysis's thread in the file analysis.

#include <optional>

#include "core/FrameBlock.h"
#include "core/SampleRate.h"

namespace ppm {

// One block's reading: figures from -1 to +1, empty where undefined.
struct CorrelationReading {
  std::optional<double> Figure;  // at the block's last frame
  // The lowest the figure stood at any frame of the block, so that a short antiphase burst within
  // a buffer is seen by a once-per-buffer reading; empty where undefined at every frame.
  std::optional<double> Lowest;
};

// lowest, lowered to the reading's lowest where that is lower or lowest is empty: the lowest
// figure since a reset (the running meter's) or over a whole file (the analysis's).
void HoldLowest(std::optional<double>& lowest, const CorrelationReading& reading);

class StereoCorrelation {
 public:
  static constexpr double TimeConstantSeconds = 0.3;
  // The floor, a mean square relative to full scale, in dB.
  static constexpr double FloorDb = -70.0;

  // rate is the frames' rate.
  explicit StereoCorrelation(SampleRate rate);

  // How long silence must last for a figure to go undefined, however loud the sound before it
  // (full scale on both channels): the averages' fall from full scale through the floor.
  static double SecondsToSettle();

  // One block's channels 0 and 1 (A and B as recorded; the block has two or more), frame by
  // frame, the blocks in the order they were recorded.
  CorrelationReading Process(const FrameBlock& block);
  // Nothing remembered, as at construction: the figure is undefined until sound comes.
  void Reset();

 private:
  double Weight;          // each new frame's share of the averages: 1 - exp(-1 / (tau * rate))
  double FloorPower;      // the floor as a mean square, 1.0 for full scale
  long WarmUpFrames;      // one time constant of frames
  // The exponential averages of A·B, A² and B², 1.0 for full scale.
  double ProductAB = 0.0;
  double PowerA = 0.0;
  double PowerB = 0.0;
  // Frames since the last one at which both channels lay below the floor, up to WarmUpFrames.
  long FramesOfSound = 0;
};

}  // namespace ppm
