// Arbitrary bytes as a sound file, through the whole one-file analysis as `ppm-meter --analyse`
// runs it: libsndfile reads them from memory (its virtual I/O), and whatever it opens is metered
// with the trace on and written as the table and the JSON. The first byte chooses the meter's
// settings (ballistics, lamps, dials, the dials' pair), so that the 48 kHz copy, the file's own
// rate and every channel choice are all reached; the rest is the file. No input may crash, hang
// or leak; an input the analysis cannot take fails with an AnalysisError or the loudness
// measurement's runtime_error, never anything else; and what it answers holds together: a
// layout and a peak for every channel, the dials' pair among them, the trace in time order, at
// most the kept number of over times, and a JSON object of one line.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/AnalysisReport.h"
#include "app/analysis/FileAnalysis.h"
#include "app/analysis/SoundFileReader.h"
#include "fuzz/PropertyCheck.h"

namespace ppm {
namespace {

using fuzz::Require;

AnalysisSettings SettingsOf(std::uint8_t choice) {
  AnalysisSettings settings;
  settings.File = "fuzz input";
  settings.Needles = (choice & 1) != 0 ? Ballistics::IecIIa : Ballistics::Classic;
  settings.Lamps = (choice & 2) != 0 ? OverLamps::TruePeak : OverLamps::SamplePeak;
  constexpr DialMode Modes[] = {DialMode::AB, DialMode::MSMinus6, DialMode::MSMinus3,
                                DialMode::AB};
  settings.Dials = Modes[(choice >> 2) & 3];
  // Half the inputs on the front pair, the others on a pair that may lie beyond the file.
  if ((choice & 0x10) != 0) settings.Pair = {{1 + ((choice >> 5) & 3), 1 + (choice >> 7)}};
  return settings;
}

void Check(const AnalysisSettings& settings, const AnalysisResult& result, double lastRow) {
  const auto channels = static_cast<std::size_t>(result.Channels);
  Require(result.Channels >= 1, "a file of at least one channel");
  Require(result.Layout.Channels.size() == channels, "a layout entry for every channel");
  Require(result.ChannelPeaks.size() == channels, "peaks for every channel");
  for (const std::int32_t channel : result.Pair) {
    Require(channel >= 0 && static_cast<std::size_t>(channel) < channels,
            "the dials' pair among the file's channels");
  }
  Require(result.Frames >= 0, "no negative frame count");
  for (std::size_t dial = 0; dial < result.Dials.size(); ++dial) {
    Require(result.OverSeconds[dial].size() <= KeptOverTimes, "at most the kept over times");
    Require(result.OverSeconds[dial].size() <=
                static_cast<std::size_t>(result.Dials[dial].Overs),
            "no more over times than overs");
  }
  const double seconds =
      static_cast<double>(result.Frames) / static_cast<double>(result.FramesPerSecond);
  if (result.TruePeakSeconds) {
    Require(*result.TruePeakSeconds >= 0.0 && *result.TruePeakSeconds <= seconds,
            "the highest true peak within the file");
  }
  Require(lastRow <= seconds + 1.0, "no trace row a second past the file's end");
  const std::string json = JsonReport(settings, result);
  Require(json.size() >= 2 && json.front() == '{' && json.ends_with("}\n") &&
              json.find('\n') == json.size() - 1,
          "one JSON object on one line");
  Require(!TableReport(settings, result).empty(), "a table");
}

}  // namespace
}  // namespace ppm

// libsndfile (1.2) leaves libvorbis's codec set-up behind when an Ogg stream's headers break off
// in the middle (vorbis_info_init's allocation, never cleared): a leak of the reading library's
// own, which the analysis cannot free; every other leak still fails the run.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ppm;
  if (size < 1) return 0;
  const AnalysisSettings settings = SettingsOf(data[0]);
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 1), size - 1);
  double lastRow = 0.0;
  const TraceFunction rows = [&lastRow](const TraceRow& row) {
    Require(row.Seconds > lastRow, "trace rows in time order");
    lastRow = row.Seconds;
    (void)TraceLine(row, -12.0);
  };
  try {
    SoundFileReader file(bytes, settings.File);
    const AnalysisResult result = AnalyseSound(file, settings, rows);
    Check(settings, result, lastRow);
  } catch (const AnalysisError&) {
    // A file that cannot be read or metered: the command's one line on standard error.
  } catch (const std::runtime_error&) {
    // A rate libebur128 does not take, or memory that ran out.
  }
  return 0;
}
