#pragma once
// Each dial's true peak within one capture buffer: the largest magnitude of its signal between the
// samples as well as at them, found by oversampling as ITU-R BS.1770-4 Annex 2 describes, through
// libebur128. The history that the oversampling filter needs is carried from one buffer to the
// next, so buffers must come in the order they were recorded.

#include <array>
#include <memory>
#include <span>

#include "core/SampleRate.h"
#include "core/StereoFrames.h"

namespace ppm {

// The left and right dials' true peaks; 1.0 is digital full scale.
struct DialTruePeaks {
  double Left = 0.0;
  double Right = 0.0;
};

// Both dials' signals of one buffer, interleaved left then right, 1.0 for 32768.
using DialSignalBlock = std::array<float, 2 * FramesPerBuffer>;

class TruePeakMeter {
 public:
  // For frames at rate (the library takes 16 to 2 822 400 frames per second). Allocates here,
  // and only here; throws std::bad_alloc when the library cannot set up.
  explicit TruePeakMeter(SampleRate rate);
  ~TruePeakMeter();
  TruePeakMeter(const TruePeakMeter&) = delete;
  TruePeakMeter& operator=(const TruePeakMeter&) = delete;

  // One buffer's true peaks. Never below the buffer's sample peaks. A peak between the last few
  // frames of a buffer is found with the next buffer (the filter's delay, 6 frames). Allocates
  // nothing.
  DialTruePeaks Measure(std::span<const float, 2 * FramesPerBuffer> signals);
  // Forgets the buffers measured so far, as if silence had come before the next one: for a
  // measurement that starts again after a pause, or a meter that starts afresh.
  void Forget();

 private:
  struct Library;
  std::unique_ptr<Library> State;
};

}  // namespace ppm
