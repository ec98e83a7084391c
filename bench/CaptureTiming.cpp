// How regularly the PulseAudio input hands back its buffers, how soon the first one comes after
// the start, and what its recording thread costs. Records from a private daemon (never the user's
// sound server) for a number of seconds, twice: with the null sink idle, and with a low-latency
// playback running into it, as a desktop's busy output would be.
//
//   ppm_capture_timing [seconds]     (10 by default)
//
// The idle null sink's first buffer comes late (about two seconds): the sink is still rendering
// the long block it began before the stream asked for a short latency. A real source has no such
// block; the second run shows the device's own delay.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/pulse/PulseWaveInput.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuMs(const rusage& usage) {
  return usage.ru_utime.tv_sec * 1e3 + usage.ru_utime.tv_usec / 1e3 + usage.ru_stime.tv_sec * 1e3 +
         usage.ru_stime.tv_usec / 1e3;
}

// Filled by the device's thread, read by the main thread.
struct Deliveries {
  std::mutex Mutex;
  std::condition_variable Arrived;
  std::deque<std::unique_ptr<ppm::CaptureBuffer>> Pending;
  std::vector<Clock::time_point> Times;
  rusage FirstCpu{};  // the recording thread's CPU at the first and the latest delivery
  rusage LastCpu{};
};

bool QueueOne(ppm::PulseWaveInput& device) {
  auto buffer = std::make_unique<ppm::CaptureBuffer>();
  buffer->Block = std::make_unique_for_overwrite<std::byte[]>(ppm::BufferBytes);
  buffer->Header.lpData = buffer->Block.get();
  buffer->Header.dwBufferLength = ppm::BufferBytes;
  return device.PrepareHeader(*buffer) == ppm::WaveOk && device.AddBuffer(std::move(buffer)) == ppm::WaveOk;
}

int Measure(const char* scenario, int seconds) {
  Deliveries deliveries;
  ppm::PulseWaveInput device([](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); });
  const ppm::CaptureFormat format{ppm::WaveFormatPcm, 2, 48000, 192000, 4, 16, 0};
  const Clock::time_point openBegun = Clock::now();
  const ppm::WaveResult opened = device.Open(format, [&](std::unique_ptr<ppm::CaptureBuffer> buffer) {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    std::lock_guard lock(deliveries.Mutex);
    if (deliveries.Times.empty()) deliveries.FirstCpu = usage;
    deliveries.LastCpu = usage;
    deliveries.Times.push_back(Clock::now());
    deliveries.Pending.push_back(std::move(buffer));
    deliveries.Arrived.notify_one();
  });
  if (opened != ppm::WaveOk) {
    std::fprintf(stderr, "open failed: %u\n", opened);
    return 1;
  }
  const double openMs = Ms(Clock::now() - openBegun);
  for (int i = 0; i < 3; ++i)
    if (!QueueOne(device)) return 1;

  rusage processBefore{};
  getrusage(RUSAGE_SELF, &processBefore);
  const Clock::time_point started = Clock::now();
  if (device.Start() != ppm::WaveOk) return 1;
  while (Clock::now() - started < std::chrono::seconds(seconds)) {
    std::unique_lock lock(deliveries.Mutex);
    if (!deliveries.Arrived.wait_for(lock, std::chrono::seconds(3),
                                     [&] { return !deliveries.Pending.empty(); })) {
      std::fprintf(stderr, "the deliveries stopped\n");
      return 1;
    }
    std::unique_ptr<ppm::CaptureBuffer> buffer = std::move(deliveries.Pending.front());
    deliveries.Pending.pop_front();
    lock.unlock();
    device.UnprepareHeader(*buffer);
    buffer.reset();
    if (!QueueOne(device)) return 1;
  }
  rusage processAfter{};
  getrusage(RUSAGE_SELF, &processAfter);
  const Clock::time_point stopped = Clock::now();
  device.Reset();
  device.Close();

  std::lock_guard lock(deliveries.Mutex);
  const std::vector<Clock::time_point>& times = deliveries.Times;
  std::vector<double> intervals;
  for (std::size_t i = 1; i < times.size(); ++i) intervals.push_back(Ms(times[i] - times[i - 1]));
  std::sort(intervals.begin(), intervals.end());
  const auto at = [&](double fraction) {
    return intervals[std::min(intervals.size() - 1, static_cast<std::size_t>(fraction * intervals.size()))];
  };
  const double spanMs = Ms(times.back() - times.front());
  const double threadCpuMs = ThreadCpuMs(deliveries.LastCpu) - ThreadCpuMs(deliveries.FirstCpu);
  const double processCpuMs = ThreadCpuMs(processAfter) - ThreadCpuMs(processBefore);
  std::printf("%s:\n", scenario);
  std::printf("  open %.1f ms; first buffer %.1f ms after the start; %zu buffers in %.1f s\n", openMs,
              Ms(times.front() - started), times.size(), Ms(stopped - started) / 1e3);
  std::printf("  interval between deliveries: median %.2f ms, 99th percentile %.2f ms, max %.2f ms\n",
              at(0.5), at(0.99), intervals.back());
  std::printf("  recording thread CPU %.1f ms over %.1f s of deliveries (%.3f %% of one core)\n",
              threadCpuMs, spanMs / 1e3, 100.0 * threadCpuMs / spanMs);
  std::printf("  whole process CPU %.1f ms (%.3f %% of one core), re-queueing thread included\n",
              processCpuMs, 100.0 * processCpuMs / Ms(stopped - started));
  return 0;
}

std::string RunScript(const std::string& action, const std::string& dir) {
  const std::string command = std::string(PPM_PRIVATE_PULSE_SCRIPT) + " " + action + " " + dir;
  std::FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return {};
  char line[256] = {};
  std::string text;
  while (std::fgets(line, sizeof line, out) != nullptr) text += line;
  if (pclose(out) != 0) return {};
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  char pattern[] = "/tmp/ppm-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  std::string env = RunScript("start", dir);
  if (env.rfind("PULSE_SERVER=", 0) != 0) {
    std::fprintf(stderr, "the private PulseAudio daemon did not start\n");
    return 1;
  }
  env.erase(env.find_last_not_of("\r\n") + 1);
  setenv("PULSE_SERVER", env.substr(env.find('=') + 1).c_str(), 1);

  int status = Measure("null sink idle", seconds);

  // A playback with a short latency keeps the sink, and so its monitor, rendering in small blocks.
  const pid_t player = fork();
  if (player == 0) {
    execlp("pacat", "pacat", "--playback", "--raw", "--format=s16le", "--rate=48000", "--channels=2",
           "--latency-msec=10", "--device=ppm_null", "/dev/zero", static_cast<char*>(nullptr));
    _exit(127);
  }
  // An idle null sink renders in blocks of about two seconds and takes a new latency only at the
  // end of the block in progress: give the playback time to bring it down.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  if (status == 0 && player > 0) status = Measure("null sink playing (10 ms playback latency)", seconds);
  if (player > 0) {
    kill(player, SIGTERM);
    waitpid(player, nullptr, 0);
  }
  RunScript("stop", dir);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return status;
}
