#include "app/analysis/BatchAnalysis.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/SoundFileHeader.h"

namespace ppm {

namespace {

using Clock = std::chrono::steady_clock;

// How often the progress line is written again.
constexpr auto ProgressPeriod = std::chrono::milliseconds(200);

FileOutcome Meter(const AnalysisEntry& entry, AnalysisSettings settings, bool timeline) {
  FileOutcome outcome;
  outcome.Path = entry.Path;
  if (!entry.Problem.empty()) {
    outcome.Problem = entry.Path + ": " + entry.Problem + ".";
    return outcome;
  }
  // Standard input is read once, by the analysis: its length is known only at its end.
  SoundFileHeader header;
  if (entry.Path != "-") {
    header = ReadSoundFileHeader(entry.Path);
    if (header.Readable && !header.Known && entry.InFolder) {
      outcome.What = FileOutcome::Kind::Skipped;
      outcome.Problem = entry.Path + ": left out, no sound file (" + header.Reason + ").";
      return outcome;
    }
  }
  settings.File = entry.Path;
  try {
    if (timeline) {
      LoudnessTimeline rows;
      outcome.Result = AnalyseFile(settings, [&rows](const TraceRow& row) { rows.Add(row); });
      outcome.Timeline = std::move(rows);
    } else {
      outcome.Result = AnalyseFile(settings);
    }
    outcome.What = FileOutcome::Kind::Analysed;
    outcome.Truncation = TruncationText(header, outcome.Result.Frames);
  } catch (const AnalysisError& error) {
    outcome.Problem = error.what();
  } catch (const std::exception& error) {
    outcome.Problem = entry.Path + ": " + error.what();
  }
  return outcome;
}

// The state the workers and the calling thread share, under Lock.
struct Shared {
  std::mutex Lock;
  std::condition_variable Done;
  std::vector<std::optional<FileOutcome>> Outcomes;
  std::vector<std::optional<Clock::time_point>> Started;
  std::size_t Next = 0;  // the next entry a worker takes
  double FinishedSeconds = 0.0;  // the workers' time on the files done
  std::int64_t Finished = 0;
};

}  // namespace

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1U, std::thread::hardware_concurrency());
}

void AnalyseEntries(const std::vector<AnalysisEntry>& entries, const AnalysisSettings& settings,
                    int jobs, const std::function<void(FileOutcome&)>& inOrder,
                    const std::function<void(const Progress&)>& progress,
                    const AfterMetering& after) {
  Shared shared;
  shared.Outcomes.resize(entries.size());
  shared.Started.resize(entries.size());
  const auto work = [&shared, &entries, &settings, &after] {
    for (;;) {
      std::size_t index = 0;
      Clock::time_point start;
      {
        const std::lock_guard<std::mutex> hold(shared.Lock);
        if (shared.Next >= entries.size()) return;
        index = shared.Next++;
        start = Clock::now();
        shared.Started[index] = start;
      }
      FileOutcome outcome = Meter(entries[index], settings, static_cast<bool>(after));
      if (after) {
        after(index, outcome);
        outcome.Timeline.reset();
      }
      {
        const std::lock_guard<std::mutex> hold(shared.Lock);
        shared.Outcomes[index] = std::move(outcome);
        shared.FinishedSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        ++shared.Finished;
      }
      shared.Done.notify_all();
    }
  };
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), entries.size());
  std::vector<std::jthread> workers;
  workers.reserve(threads);
  for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);

  for (std::size_t index = 0; index < entries.size(); ++index) {
    std::optional<FileOutcome> outcome;
    {
      std::unique_lock<std::mutex> hold(shared.Lock);
      while (!shared.Outcomes[index]) {
        if (!progress) {
          shared.Done.wait(hold);
          continue;
        }
        shared.Done.wait_for(hold, ProgressPeriod);
        Progress reading;
        reading.FilesDone = static_cast<std::int64_t>(index);
        reading.Files = static_cast<std::int64_t>(entries.size());
        if (shared.Finished > 0) {
          // The mean time a file took so far, spread over the workers.
          const double perFile = shared.FinishedSeconds / static_cast<double>(shared.Finished);
          const auto left = static_cast<double>(entries.size() - static_cast<std::size_t>(shared.Finished));
          reading.SecondsLeft = left * perFile / static_cast<double>(threads);
          if (shared.Started[index]) {
            const double on =
                std::chrono::duration<double>(Clock::now() - *shared.Started[index]).count();
            reading.CurrentPercent = std::min(99.0, 100.0 * on / perFile);
          }
        }
        hold.unlock();
        progress(reading);
        hold.lock();
      }
      outcome = std::move(shared.Outcomes[index]);
      shared.Outcomes[index].reset();
    }
    inOrder(*outcome);
  }
}

}  // namespace ppm
