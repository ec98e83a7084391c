#include "app/analysis/FileAnalysis.h"

#include <algorithm>
#include <cmath>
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
// The most channels a file may have: beyond the largest surround layouts in use (22.2).
constexpr std::int32_t MostChannels = 64;

// The dials' pair, counted from 0: the settings' choice, else the layout's L and R, else the
// first two channels (a mono file's one channel twice).
std::array<std::int32_t, 2> PairOf(const AnalysisSettings& settings, const ChannelLayout& layout,
                                   const std::string& name) {
  const auto channels = static_cast<std::int32_t>(layout.Channels.size());
  if (settings.Pair) {
    for (const std::int32_t channel : *settings.Pair) {
      if (channel < 1 || channel > channels) {
        throw AnalysisError(name + ": the dials' pair " + std::to_string((*settings.Pair)[0]) +
                            "," + std::to_string((*settings.Pair)[1]) + " names channel " +
                            std::to_string(channel) + ", but the file has " +
                            std::to_string(channels) + (channels == 1 ? " channel" : " channels"));
      }
    }
    return {(*settings.Pair)[0] - 1, (*settings.Pair)[1] - 1};
  }
  if (channels == 1) return {0, 0};
  const auto named = [&layout](const char* speaker) {
    for (std::size_t k = 0; k < layout.Channels.size(); ++k) {
      if (layout.Channels[k].Name == speaker) return static_cast<std::int32_t>(k);
    }
    return std::int32_t{-1};
  };
  const std::int32_t left = named("L");
  const std::int32_t right = named("R");
  if (left >= 0 && right >= 0) return {left, right};
  return {0, 1};
}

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
           std::array<DialSummary, 2>& dials, std::array<std::vector<double>, 2>& overs) {
    const LampActions actions =
        UpdateOverIndicator(Hold, reading.Dials.LampLevelA, reading.Dials.LampLevelB);
    // The buffer's start, where its over lies.
    const double seconds = static_cast<double>(Buffers * FramesPerBuffer) /
                           static_cast<double>(Rate.FramesPerSecond);
    StepLamp(actions.Left, LitA, dials[0], overs[0], seconds);
    StepLamp(actions.Right, LitB, dials[1], overs[1], seconds);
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
  static void StepLamp(LampAction action, bool& lit, DialSummary& dial,
                       std::vector<double>& overs, double seconds) {
    if (action == LampAction::Lit) {
      if (!lit) {
        ++dial.Overs;
        if (overs.size() < KeptOverTimes) overs.push_back(seconds);
      }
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
  return AnalyseSound(file, settings, trace);
}

AnalysisResult AnalyseSound(SoundFileReader& file, const AnalysisSettings& settings,
                            const TraceFunction& trace) {
  const std::int32_t fileRate = file.FramesPerSecond();
  if (fileRate < LowestRate || fileRate > HighestRate) {
    throw AnalysisError(file.Name() + ": a rate of " + std::to_string(fileRate) +
                        " Hz is beyond what the analysis meters (" + std::to_string(LowestRate) +
                        " to " + std::to_string(HighestRate) + " Hz)");
  }
  if (file.Channels() < 1 || file.Channels() > MostChannels) {
    throw AnalysisError(file.Name() + ": " + std::to_string(file.Channels()) +
                        " channels are beyond what the analysis meters (1 to " +
                        std::to_string(MostChannels) + ")");
  }
  AnalysisResult result;
  result.FramesPerSecond = fileRate;
  result.Channels = file.Channels();
  result.Layout = LayoutOf(result.Channels, file.Map());
  result.Pair = PairOf(settings, result.Layout, file.Name());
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
  const std::vector<LoudnessWeight> weights = WeightsOf(result.Layout);
  FileLoudness loudness(SampleRate{fileRate}, weights, trace ? RowsPerSecond : std::int64_t{0});
  FilePeaks channelPeaks(SampleRate{fileRate}, result.Channels);
  NeedleWatch needles(result.MeteredCopy ? MeterRate : SampleRate{fileRate}, SampleRate{fileRate},
                      trace, loudness);
  // The correlation of the pair's own buffers; a mono file has none.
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
    if (!result.MeteredCopy) needles.Add(reading, figure, result.Dials, result.OverSeconds);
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
                result.Dials, result.OverSeconds);
  });

  const auto width = static_cast<std::size_t>(result.Channels);
  const auto [first, second] = result.Pair;
  std::vector<float> frames(width * ReadFrames);
  std::vector<float> stereo(2 * ReadFrames);
  for (;;) {
    const std::size_t count = file.ReadFrames(frames);
    if (count == 0) break;
    const std::span<const float> all(frames.data(), width * count);
    for (std::size_t k = 0; k < count; ++k) {
      stereo[2 * k] = all[width * k + static_cast<std::size_t>(first)];
      stereo[2 * k + 1] = all[width * k + static_cast<std::size_t>(second)];
    }
    const std::span<const float> pair(stereo.data(), 2 * count);
    // The loudness first: the rows the buffers write read its windows.
    loudness.Add(all);
    channelPeaks.Add(all);
    fileBuffers.Add(pair);
    if (converter) copyBuffers.Add(converter->Convert(pair));
  }
  // Of the file's frames alone, the true peaks' tail included: no padding.
  result.Loudness = loudness.Finish();
  result.ChannelPeaks = channelPeaks.Finish();
  // The loudness's true peak is the highest channel's, the LFE's too.
  double highest = 0.0;
  for (const ChannelPeak& channel : result.ChannelPeaks) {
    if (channel.TruePeak > highest) {
      highest = channel.TruePeak;
      result.TruePeakSeconds = channel.TruePeakSeconds;
    }
  }
  if (highest > 0.0) result.Loudness.TruePeakDbtp = 20.0 * std::log10(highest);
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
