#pragma once
// A sound file's loudness after EBU R 128 (ITU-R BS.1770-4): ProgrammeLoudness fed the file's own
// frames as floats, at the file's own rate and without rounding to 16 bits, in its exact history,
// so that the integrated loudness and the range are the standard's figures to the last digit.
// Never the dials' M/S signals, never the 48 kHz copy the classic ballistics meter.
//
// Channels: every channel of the file with its BS.1770 weight (see ChannelLayout): a stereo
// file's two with the weight of 1 each, a 5.1 file's L, R and C with 1, Ls and Rs with 1.41 and its
// LFE left out. A mono file is one channel with the weight 1, as BS.1770 measures mono: it is fed
// with a silent second side, which adds nothing to the weighted sum (measured on both sides it
// would read 3 dB louder, as a dual-mono programme played on two loudspeakers).
//
// For the trace it also keeps the momentary and short-term loudness at the end of every row.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/SampleRate.h"
#include "meter/levels/ProgrammeLoudness.h"

namespace ppm {

// The momentary and short-term loudness at one moment; empty where undefined (a window not yet
// filled, or digital silence).
struct LoudnessWindows {
  std::optional<double> MomentaryLufs;
  std::optional<double> ShortTermLufs;
};

class FileLoudness {
 public:
  // rate: the file's; weights: each of its channels'. rowsPerSecond: how many trace rows a second
  // of the file holds, 0 for no trace. Throws std::runtime_error when the measurement cannot start.
  FileLoudness(SampleRate rate, std::span<const LoudnessWeight> weights,
               std::int64_t rowsPerSecond);
  ~FileLoudness();
  FileLoudness(const FileLoudness&) = delete;
  FileLoudness& operator=(const FileLoudness&) = delete;

  // The file's next frames as read, interleaved in its channel order.
  void Add(std::span<const float> frames);
  // After the file's last frame: the whole file's figures but the true peak, which FilePeaks
  // measures of every channel.
  LoudnessReading Finish();
  // The gating blocks of the whole file, for the loudness of several files gated as one.
  const GatedBlocks& Blocks() const { return Programme.Gated(); }

  // Row n's windows (rows count from 1, and are asked for in order): as of the end of the row,
  // the frames wholly before that moment; a row that ends after the file's last frame gets the
  // windows as of that frame.
  LoudnessWindows Row(std::int64_t row);

 private:
  std::int64_t RowEnd(std::int64_t row) const;

  struct KeptRow {
    std::int64_t Row;
    LoudnessWindows Windows;
  };

  std::int64_t FramesPerSecond;
  bool Mono;
  std::size_t FrameSamples;  // samples in a frame as measured: a mono file's two
  std::int64_t RowsPerSecond;
  ProgrammeLoudness Programme;
  // The trace's windows come from a second measurement in the histogram history: the windows
  // read the same in either, and a reading of the exact history takes time in proportion to the
  // file so far, which a reading every row would make grow with the square of its length.
  std::unique_ptr<ProgrammeLoudness> Windows;
  std::int64_t FramesFed = 0;  // frames given to Windows
  std::int64_t NextRow = 1;    // the next row whose end Windows has not reached
  std::deque<KeptRow> Rows;    // rows read but not yet asked for
  std::vector<float> MonoFrames;
};

}  // namespace ppm
