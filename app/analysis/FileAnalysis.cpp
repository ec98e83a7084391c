#include "app/analysis/FileAnalysis.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/BufferAssembler.h"
#include "app/analysis/FileCorrelation.h"
#include "app/analysis/FileLoudness.h"
#include "app/analysis/RateConverter.h"
#include "app/analysis/SoundFileReader.h"
#include "capture/CaptureFormat.h"
#include "core/Calibration.h"
#include "core/OverIndicator.h"
#include "core/FrameBlock.h"
#include "core/ScaleTable.h"

namespace ppm {

namespace {

// The rate the live meter records at, the classic ballistics' own.
constexpr SampleRate MeterRate{static_cast<std::int32_t>(MeterCaptureFormat.nSamplesPerSec)};
// The trace's rows: one per buffer of the live meter, 12.5 ms.
constexpr std::int64_t RowsPerSecond = MeterRate.FramesPerSecond / FramesPerBuffer;
// The rates a file may have: what a sound card or a file format gives in practice.
constexpr std::int32_t LowestRate = 8000;
constexpr std::int32_t HighestRate = 768000;
// Frames read from the file at a time.
constexpr std::size_t ReadFrames = 8192;

// The file's own peaks: the largest of every buffer's.
void AddPeaks(const DialLevelsReading& reading, std::array<DialSummary, 2>& dials) {
  dials[0].SamplePeak = std::max(dials[0].SamplePeak, reading.SamplePeakA);
  dials[1].SamplePeak = std::max(dials[1].SamplePeak, reading.SamplePeakB);
  dials[0].TruePeak = std::max(dials[0].TruePeak, reading.TruePeakA);
  dials[1].TruePeak = std::max(dials[1].TruePeak, reading.TruePeakB);
}

// What the meter shows, buffer by buffer: the lamps run exactly as the live meter runs them (the
// shared hold, each lamp's level from the reading), the highest readings, and the trace's rows.
class NeedleWatch {
 public:
  // rate: of the buffers the needles meter; fileRate: of the file's own. loudness gives each row
  // its loudness windows; it outlives the watch.
  NeedleWatch(SampleRate rate, SampleRate fileRate, const TraceFunction& trace,
              FileLoudness& loudness)
      : Rate(rate), FileRate(fileRate), Trace(trace), Loudness(loudness), Hold(rate) {}

  // The true peak of the file's own next buffer, for the rows; it comes before the rows it goes
  // into, as a 48 kHz copy's buffers come after the file's.
  void AddTruePeak(const DialLevelsReading& reading) {
    if (!Trace) return;
    ++FileBuffers;
    Peaks.push_back(BufferPeak{FileBuffers, std::max(reading.TruePeakA, reading.TruePeakB)});
  }

  void Add(const DialLevelsReading& reading, const CorrelationReading& correlation,
           std::array<DialSummary, 2>& dials) {
    const LampActions actions =
        UpdateOverIndicator(Hold, reading.Dials.LampLevelA, reading.Dials.LampLevelB);
    StepLamp(actions.Left, LitA, dials[0]);
    StepLamp(actions.Right, LitB, dials[1]);
    dials[0].HighestLevel = std::max(dials[0].HighestLevel, reading.Dials.LevelA);
    dials[1].HighestLevel = std::max(dials[1].HighestLevel, reading.Dials.LevelB);
    Last = reading;
    LastCorrelation = correlation.Figure;
    ++Buffers;
    // Rows whose 12.5 ms end within this buffer: row n ends at (n + 1) / 80 s, the buffer at
    // Buffers * 600 / rate s.
    while (Trace && (NextRow + 1) * Rate.FramesPerSecond <= Buffers * MeterRate.FramesPerSecond) {
      WriteRow();
    }
  }

  // The rows that begin before the last buffer ends and end after it.
  void Finish() {
    while (Trace && Buffers > 0 &&
           NextRow * Rate.FramesPerSecond < Buffers * MeterRate.FramesPerSecond) {
      WriteRow();
    }
  }

 private:
  static void StepLamp(LampAction action, bool& lit, DialSummary& dial) {
    if (action == LampAction::Lit) {
      if (!lit) ++dial.Overs;
      lit = true;
    } else if (action == LampAction::Dark) {
      lit = false;
    }
  }

  void WriteRow() {
    ++NextRow;
    const LoudnessWindows windows = Loudness.Row(NextRow);
    // File buffer k begins at (k - 1) * 600 / rate s, row n ends at n / 80 s.
    double truePeak = 0.0;
    while (!Peaks.empty() &&
           (Peaks.front().Buffer - 1) * MeterRate.FramesPerSecond < NextRow * FileRate.FramesPerSecond) {
      truePeak = std::max(truePeak, Peaks.front().Peak);
      Peaks.pop_front();
    }
    Trace(TraceRow{static_cast<double>(NextRow) / static_cast<double>(RowsPerSecond),
                   Last.Dials.LevelA, Last.Dials.LevelB, LitA, LitB, windows.MomentaryLufs,
                   windows.ShortTermLufs, LastCorrelation, truePeak});
  }

  struct BufferPeak {
    std::int64_t Buffer;  // the file's buffers count from 1
    double Peak;          // 1.0 full scale
  };

  SampleRate Rate;
  SampleRate FileRate;
  const TraceFunction& Trace;
  FileLoudness& Loudness;
  HoldCount Hold;  // as long at any rate as the live meter's at 48 kHz
  bool LitA = false;  // the lamps as drawn: dark until an action lights them
  bool LitB = false;
  DialLevelsReading Last;
  std::optional<double> LastCorrelation;
  std::int64_t Buffers = 0;
  std::int64_t NextRow = 0;
  std::int64_t FileBuffers = 0;
  // The file's buffers' true peaks that no row took yet: a read's worth at most, as the copy's
  // rows follow the file's buffers within one read.
  std::deque<BufferPeak> Peaks;
};

}  // namespace

AnalysisResult AnalyseFile(const AnalysisSettings& settings, const TraceFunction& trace) {
  SoundFileReader file(settings.File);
  const std::int32_t fileRate = file.FramesPerSecond();
  if (fileRate < LowestRate || fileRate > HighestRate) {
    throw AnalysisError(settings.File + ": a rate of " + std::to_string(fileRate) +
                        " Hz is beyond what the analysis meters (" + std::to_string(LowestRate) +
                        " to " + std::to_string(HighestRate) + " Hz)");
  }
  AnalysisResult result;
  result.FramesPerSecond = fileRate;
  result.Channels = file.Channels();
  result.MeteredCopy =
      settings.Needles == Ballistics::Classic && fileRate != MeterRate.FramesPerSecond;

  ScaleTable table;
  BuildScaleTable(table);
  // The divisor the live meter would take from this calibration.
  const CalibrationDivisor divisor = ComputeCalibrationDivisor(settings.CalibrationDb);

  // The file's own buffers give the peaks always, and the needles and lamps unless a copy does
  // (then their needles are left unread).
  DialLevels fileLevels(SampleRate{fileRate}, table, settings.Needles);
  fileLevels.SetOverLamps(settings.Lamps);
  fileLevels.MeasureTruePeak(true);
  // The loudness of the file's own frames, at its own rate; the trace's windows row by row.
  FileLoudness loudness(SampleRate{fileRate}, result.Channels == 1,
                        trace ? RowsPerSecond : std::int64_t{0});
  NeedleWatch needles(result.MeteredCopy ? MeterRate : SampleRate{fileRate}, SampleRate{fileRate},
                      trace, loudness);
  // The correlation of the file's own buffers; a mono file has none.
  const bool twoChannels = result.Channels >= 2;
  FileCorrelation correlation(SampleRate{fileRate}, twoChannels);
  // Each buffer decoded once, as the live meter's cycle decodes it.
  FrameBlock fileBlock(2, SampleRate{fileRate});
  BufferAssembler fileBuffers([&](BufferAssembler::Block block) {
    fileBlock.Decode16Bit(block);
    const DialLevelsReading reading = fileLevels.Process(fileBlock, settings.Dials, divisor);
    const CorrelationReading figure = correlation.Add(fileBlock);
    AddPeaks(reading, result.Dials);
    needles.AddTruePeak(reading);
    if (!result.MeteredCopy) needles.Add(reading, figure, result.Dials);
  });

  std::unique_ptr<RateConverter> converter;
  std::unique_ptr<DialLevels> copyLevels;
  // The trace's correlation where the needles meter the copy: the meter's after each of its
  // buffers, as the needles' readings are.
  std::unique_ptr<StereoCorrelation> copyCorrelation;
  if (result.MeteredCopy) {
    converter = std::make_unique<RateConverter>(fileRate, MeterRate.FramesPerSecond);
    copyLevels = std::make_unique<DialLevels>(MeterRate, table, settings.Needles);
    copyLevels->SetOverLamps(settings.Lamps);
    if (trace && twoChannels) copyCorrelation = std::make_unique<StereoCorrelation>(MeterRate);
  }
  FrameBlock copyBlock(2, MeterRate);
  BufferAssembler copyBuffers([&](BufferAssembler::Block block) {
    copyBlock.Decode16Bit(block);
    needles.Add(copyLevels->Process(copyBlock, settings.Dials, divisor),
                copyCorrelation ? copyCorrelation->Process(copyBlock) : CorrelationReading{},
                result.Dials);
  });

  std::vector<float> stereo(2 * ReadFrames);
  for (;;) {
    const std::size_t frames = file.ReadStereo(stereo);
    if (frames == 0) break;
    const std::span<const float> read(stereo.data(), 2 * frames);
    // The loudness first: the rows the buffers write read its windows.
    loudness.Add(read);
    fileBuffers.Add(read);
    if (converter) copyBuffers.Add(converter->Convert(read));
  }
  // Of the file's frames alone, the true peak's tail included: no padding.
  result.Loudness = loudness.Finish();
  result.Blocks = loudness.Blocks();
  // A last partial buffer is metered padded with silence, as a recording that stopped there.
  fileBuffers.Finish();
  // The true peaks of the file's last milliseconds, still in the oversampling's filter.
  const ChannelPeaks tail = fileLevels.FinishTruePeak();
  result.Dials[0].TruePeak = std::max(result.Dials[0].TruePeak, tail.A);
  result.Dials[1].TruePeak = std::max(result.Dials[1].TruePeak, tail.B);
  if (converter) {
    copyBuffers.Add(converter->Finish());
    copyBuffers.Finish();
  }
  needles.Finish();

  result.Frames = fileBuffers.Frames();
  result.Correlation = correlation.Finish(result.Frames);
  result.ClippedSamples = fileBuffers.ClippedSamples();
  result.ClippedCopySamples = copyBuffers.ClippedSamples();
  return result;
}

}  // namespace ppm
