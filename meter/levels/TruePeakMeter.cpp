#include "meter/levels/TruePeakMeter.h"

#include <ebur128.h>

#include <new>

namespace ppm {

// How libebur128 (1.2.6, as Debian ships it) finds the true peak: each channel goes through a
// polyphase FIR interpolator of 49 taps, a sinc under a Hann window, with 4 phases below 96 000
// frames per second (so 4x oversampling at 44 100 and 48 000), 2 from 96 000 to 192 000, and no
// oversampling above. The answer for one call is the largest magnitude among the oversampled
// values, or the call's sample peak where that is larger. Its delay line holds 13 frames; the
// filter's centre lies 6 frames back.
struct TruePeakMeter::Library {
  explicit Library(SampleRate rate)
      : State(ebur128_init(2, static_cast<unsigned long>(rate.FramesPerSecond),
                           EBUR128_MODE_TRUE_PEAK)) {
    if (State == nullptr) throw std::bad_alloc();
  }
  ~Library() { ebur128_destroy(&State); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  ebur128_state* State;
};

TruePeakMeter::TruePeakMeter(SampleRate rate) : State(std::make_unique<Library>(rate)) {}

TruePeakMeter::~TruePeakMeter() = default;

DialTruePeaks TruePeakMeter::Measure(std::span<const float, 2 * FramesPerBuffer> signals) {
  // With the true-peak mode the library also keeps the loudness filter and its 400 ms of history,
  // allocated at its set-up; a call allocates nothing, and cannot fail for two channels.
  ebur128_add_frames_float(State->State, signals.data(), FramesPerBuffer);
  DialTruePeaks peaks;
  ebur128_prev_true_peak(State->State, 0, &peaks.Left);
  ebur128_prev_true_peak(State->State, 1, &peaks.Right);
  return peaks;
}

void TruePeakMeter::Forget() {
  // A buffer of silence is longer than the filter's history, and leaves nothing of what came
  // before.
  static constexpr DialSignalBlock Silence{};
  ebur128_add_frames_float(State->State, Silence.data(), FramesPerBuffer);
}

}  // namespace ppm
