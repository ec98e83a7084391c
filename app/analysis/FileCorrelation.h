#pragma once
// A sound file's stereo correlation over its whole length: the live meter's StereoCorrelation run
// over the file's own buffers (600 frames of 16-bit A and B at the file's own rate, the buffers the
// dials' peaks are read from), never the 48 kHz copy the classic ballistics meter, and never what
// the dials show. A mono file has no second channel to correlate, and no figure; of more channels
// the first two are measured, as on the dials.
//
// Time is counted buffer by buffer: a buffer's frames (as many as the file holds, the last
// buffer's padding left out) count as standing where the figure stood at the buffer's end, so
// every share and stretch is exact to a buffer (12.5 ms at 48 kHz). A buffer whose end figure is
// undefined (silence, the first 300 ms of sound after it) counts towards none of them.

#include <cstdint>
#include <optional>

#include "core/FrameBlock.h"
#include "core/SampleRate.h"
#include "meter/levels/StereoCorrelation.h"

namespace ppm {

// Empty wherever the figure was never defined (a silent file, a mono one).
struct CorrelationSummary {
  std::optional<double> Lowest;               // the lowest figure at any frame, -1 to +1
  // The shares of the time the figure was defined that it stood below 0 and below -0.5, 0 to 1.
  std::optional<double> ShareBelowZero;
  std::optional<double> ShareBelowMinusHalf;
  // The longest stretch below 0: where it starts and how long it lasts, in seconds (the first of
  // the longest where two are as long). A file never below 0 has a stretch of 0 s with no start.
  std::optional<double> LongestBelowZeroStartSeconds;
  std::optional<double> LongestBelowZeroSeconds;
};

class FileCorrelation {
 public:
  // rate: the file's; measured: the file has two channels or more.
  FileCorrelation(SampleRate rate, bool measured);

  // The file's next buffer, in order: its reading, undefined throughout while not measured.
  CorrelationReading Add(const FrameBlock& block);
  // After the last buffer, with the file's length in frames (the last buffer's padding beyond it
  // is no part of the file): the figures over the whole file.
  CorrelationSummary Finish(std::int64_t fileFrames) const;

 private:
  SampleRate Rate;
  std::optional<StereoCorrelation> Correlation;  // none for a mono file
  std::optional<double> Lowest;
  std::int64_t Buffers = 0;             // buffers added
  std::int64_t DefinedFrames = 0;       // frames of buffers whose end figure was defined
  std::int64_t BelowZeroFrames = 0;     // ... below 0
  std::int64_t BelowHalfFrames = 0;     // ... below -0.5
  CorrelationReading Last;              // the last buffer's reading
  // The stretch below 0 that the last buffer belongs to, from this frame on; none where it does
  // not.
  std::optional<std::int64_t> StretchStart;
  std::int64_t LongestStart = 0;        // the longest stretch closed so far, in frames
  std::int64_t LongestFrames = 0;
};

}  // namespace ppm
