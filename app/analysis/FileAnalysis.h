#pragma once
// A sound file metered as the live meter meters its input: the same DialLevels over buffers of 600
// frames of 16-bit stereo, the lamps run as the meter runs them, and each dial's highest readings.
// No window, no display, no sound server.
//
// Rates: the classic ballistics are modelled on 600-frame buffers at the meter's 48 kHz, so for
// them a file at another rate is metered as a copy converted to 48 kHz; the IEC Type IIa
// ballistics state their time in seconds and meter the file at its own rate, and so does the
// lamps' hold, which lasts as long at any rate as at 48 kHz. Either way the sample and true peaks
// are those of the file's own samples.
//
// Beside the dials, the file's loudness after EBU R 128 over all its channels, of the file's own
// frames as floats at its own rate (see FileLoudness), each channel's peaks (see FilePeaks), and
// the stereo correlation of the dials' own buffers (see FileCorrelation).
//
// Channels: the dials meter a pair of the file's channels, the front pair L and R unless the
// settings choose another (a mono file's one channel on both); the loudness and the peaks are of
// every channel, as the file's layout names them (see ChannelLayout).

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/analysis/ChannelLayout.h"
#include "app/analysis/FileCorrelation.h"
#include "app/analysis/FilePeaks.h"
#include "core/Ballistics.h"
#include "core/DialMode.h"
#include "meter/levels/DialLevels.h"
#include "meter/levels/ProgrammeLoudness.h"

namespace ppm {

class SoundFileReader;

// How to meter the file, every choice made.
struct AnalysisSettings {
  std::string File;
  Ballistics Needles = Ballistics::Classic;
  double CalibrationDb = -12.0;  // the level in dBFS that reads mark 4
  DialMode Dials = DialMode::AB;
  OverLamps Lamps = OverLamps::SamplePeak;
  // The channels the dials meter, counted from 1; empty for the file's front pair.
  std::optional<std::array<std::int32_t, 2>> Pair;
};

// The most over lamps' times a dial's summary keeps: the first ones.
constexpr std::size_t KeptOverTimes = 10;

// One dial over the whole file. Levels are magnitudes with 1.0 (peaks) or 32768 (readings) at
// digital full scale, 0 for silence.
struct DialSummary {
  double SamplePeak = 0.0;    // the largest sample magnitude
  double TruePeak = 0.0;      // the largest true peak
  double HighestLevel = 0.0;  // the highest needle reading, 32768 full scale
  std::int32_t Overs = 0;     // how often the over lamp went from dark to lit
};

struct AnalysisResult {
  std::int32_t FramesPerSecond = 0;     // the file's rate
  std::int32_t Channels = 0;            // the file's channels
  ChannelLayout Layout;                 // which loudspeaker each feeds
  std::array<std::int32_t, 2> Pair{};   // the channels the dials meter, counted from 0
  std::int64_t Frames = 0;              // the file's frames, as read
  bool MeteredCopy = false;             // the needles and lamps metered a 48 kHz copy
  std::array<DialSummary, 2> Dials;     // left (A or M), right (B or S)
  // Each dial's first KeptOverTimes overs: the start of the buffer after which its lamp lit, in
  // seconds of the file.
  std::array<std::vector<double>, 2> OverSeconds;
  std::int64_t ClippedSamples = 0;      // the file's samples beyond 16 bits, clipped
  std::int64_t ClippedCopySamples = 0;  // the same in the 48 kHz copy
  // The whole file's loudness: integrated, range, the highest momentary and short-term values
  // and the true peak (the momentary and short-term fields hold the file's last windows).
  LoudnessReading Loudness;
  // The stereo correlation of the dials' pair over the whole file: empty figures for a mono file.
  CorrelationSummary Correlation;
  // Each channel's peaks, in the file's order, and where the file's highest true peak lies (the
  // first channel's that reaches it); empty for silence.
  std::vector<ChannelPeak> ChannelPeaks;
  std::optional<double> TruePeakSeconds;
  // Its 400 ms gating blocks, for the loudness of several files gated as one programme.
  GatedBlocks Blocks{LoudnessHistory::Exact};
};

// One row of the trace every 12.5 ms of the file's time. A row holds the needles' readings and
// the lamps as they stand after the buffer in which the row's time falls (the first buffer that
// ends at or after it); at 48 kHz that is one row per buffer. Rows go on to the end of the last
// buffer, the file's end rounded up to whole buffers. The loudness windows are those at the row's
// time itself, of the file's own frames (for a row past the file's end, at its end). The
// correlation is the meter's after the same buffer as the needles: of the 48 kHz copy where the
// needles meter one, of the file's own buffers otherwise.
struct TraceRow {
  double Seconds = 0.0;  // the row's time: the end of its 12.5 ms
  double LevelA = 0.0;   // each needle's reading, 32768 full scale
  double LevelB = 0.0;
  bool LampA = false;  // each lamp lit
  bool LampB = false;
  std::optional<double> MomentaryLufs;  // empty where undefined
  std::optional<double> ShortTermLufs;
  std::optional<double> Correlation;    // -1 to +1; empty where undefined and for a mono file
  // The largest true peak of both dials' signals in the file's own buffers that begin before the
  // row's time and came in no earlier row, 1.0 full scale; 0 for none. The true peak of the
  // file's last frames, which the oversampling gives only at its end, comes in no row.
  double TruePeak = 0.0;
};
using TraceFunction = std::function<void(const TraceRow&)>;

// Meters the file; trace, when given, gets every row in order. Throws AnalysisError for a file
// that cannot be read or metered.
AnalysisResult AnalyseFile(const AnalysisSettings& settings, const TraceFunction& trace = {});
// The same of a file already open (settings.File is left alone).
AnalysisResult AnalyseSound(SoundFileReader& file, const AnalysisSettings& settings,
                            const TraceFunction& trace = {});

}  // namespace ppm
