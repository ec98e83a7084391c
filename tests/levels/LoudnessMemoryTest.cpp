// The live meter keeps its loudness for a whole day: in the histogram history nothing may be
// allocated per buffer nor per reading, so that memory stays flat however long it runs. The
// exact history, which keeps every block, is measured beside it to show that the watch sees
// what it watches. Allocations are counted by AddressSanitizer's allocator hooks, which the
// test build always has; elsewhere the test says it cannot run.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "meter/levels/ProgrammeLoudness.h"
#include "tests/levels/ToneSequence.h"

#if defined(__SANITIZE_ADDRESS__)
#define PPM_LOUDNESS_COUNTS_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PPM_LOUDNESS_COUNTS_ALLOCATIONS 1
#endif
#endif

#ifdef PPM_LOUDNESS_COUNTS_ALLOCATIONS
// The allocator's own interface; GCC ships the library but not its header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_current_allocated_bytes();
}
#endif

namespace ppm {
namespace {

// Counted only while Watching; this program's tests run on one thread.
bool Watching = false;
long long Allocations = 0;

[[maybe_unused]] void OnAllocate(const volatile void*, std::size_t) {
  if (Watching) ++Allocations;
}
[[maybe_unused]] void OnFree(const volatile void*) {}

struct Growth {
  long long Allocations = 0;
  long long Bytes = 0;
};

// Five minutes of a -23 dBFS tone in capture buffers after ten seconds' warm-up, read ten times
// a second as the live strip would.
Growth FiveMinutesOf(LoudnessHistory history) {
  constexpr int BuffersPerSecond = 80;
  ProgrammeLoudness loudness(SampleRate{48000}, history);
  std::array<double, 2 * FramesPerBuffer> frames{};
  // 1040 Hz: 13 whole cycles to a buffer, so that the repeated buffer is a steady tone.
  test::ToneSequence tone({test::Tone(1.0, -23)}, 48000, 1040.0);
  tone.Fill(frames);
  const auto block = test::CaptureBuffer(frames, FramesPerBuffer);
  const auto play = [&](int seconds) {
    for (int n = 0; n < seconds * BuffersPerSecond; ++n) {
      loudness.AddBuffer(block);
      if (n % 8 == 0) static_cast<void>(loudness.Read());
    }
  };
  play(10);
  Growth growth;
#ifdef PPM_LOUDNESS_COUNTS_ALLOCATIONS
  const auto before = static_cast<long long>(__sanitizer_get_current_allocated_bytes());
  Allocations = 0;
  Watching = true;
  play(300);
  Watching = false;
  growth.Allocations = Allocations;
  growth.Bytes = static_cast<long long>(__sanitizer_get_current_allocated_bytes()) - before;
#endif
  return growth;
}

TEST(LoudnessMemoryTest, TheHistogramAllocatesNothingPerBufferNorPerReading) {
#ifdef PPM_LOUDNESS_COUNTS_ALLOCATIONS
  ASSERT_NE(__sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree), 0)
      << "the allocator refused the hooks that count allocations";
  const Growth histogram = FiveMinutesOf(LoudnessHistory::Histogram);
  EXPECT_EQ(histogram.Allocations, 0);
  EXPECT_EQ(histogram.Bytes, 0);
  // The exact history keeps 8 bytes for each of the 3000 gating blocks and 3000 range blocks of
  // the five minutes, and each reading copies the range's blocks to find its percentiles.
  const Growth exact = FiveMinutesOf(LoudnessHistory::Exact);
  EXPECT_GE(exact.Allocations, 3000);
  EXPECT_GE(exact.Bytes, 6000 * 8);
  testing::Test::RecordProperty("exact allocations", std::to_string(exact.Allocations));
  testing::Test::RecordProperty("exact bytes", std::to_string(exact.Bytes));
#else
  GTEST_SKIP() << "allocations are counted through AddressSanitizer, which this build lacks";
#endif
}

}  // namespace
}  // namespace ppm
