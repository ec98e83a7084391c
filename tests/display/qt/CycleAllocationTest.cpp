// The metering cycle with everything on (the peak readouts, the true-peak lamps, the loudness
// strip, the correlation meter and the goniometer) on the real Qt canvas, as the meter window runs
// it 80 times a second: once the programme has been going a while, a cycle takes no memory from
// the heap. Every block is counted: through the allocator hook of the sanitizer build (malloc,
// Qt's own strings and containers, operator new alike) and, in any build, through this program's
// own operator new.
//
// Allowed, and counted exactly: the capture buffer the cycle queues in place of the one it took
// back and released, a CaptureBuffer and its BufferBytes of data, the meter's one allocation of
// its own per buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <QImage>

#include "display/SurfaceLayout.h"
#include "display/qt/QtMeterCanvas.h"
#include "meter/RunningMeter.h"
#include "tests/support/FrameEncoder.h"

#if defined(__SANITIZE_ADDRESS__)
#define PPM_HEAP_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PPM_HEAP_HOOK 1
#endif
#endif

#ifdef PPM_HEAP_HOOK
#include <sanitizer/common_interface_defs.h>
// The sanitizer runtime's allocator hook (its allocator_interface.h, which GCC does not ship):
// called for every block it hands out and takes back; answers non-zero once installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, std::size_t), void (*free_hook)(const volatile void*));
#endif

namespace {

// What was taken from the heap while counting: how many blocks, and the sizes of the first ones.
struct HeapCount {
  static constexpr std::size_t Kept = 64;
  std::atomic<bool> Counting{false};
  std::atomic<bool> Trace{false};  // a stack for each block, to find the code that takes it
  std::atomic<std::size_t> Blocks{0};
  std::atomic<std::size_t> News{0};
  std::array<std::atomic<std::size_t>, Kept> Sizes{};
};

HeapCount Heap;

void Note(std::size_t size) {
  const std::size_t index = Heap.Blocks.fetch_add(1);
  if (index < HeapCount::Kept) Heap.Sizes[index] = size;
#ifdef PPM_HEAP_HOOK
  if (Heap.Trace) __sanitizer_print_stack_trace();
#endif
}

#ifdef PPM_HEAP_HOOK
void OnMalloc(const volatile void*, std::size_t size) {
  if (Heap.Counting) Note(size);
}
void OnFree(const volatile void*) {}
#endif

void* CountedNew(std::size_t size) {
  if (Heap.Counting) {
    ++Heap.News;
#ifndef PPM_HEAP_HOOK
    Note(size);
#endif
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void* CountedAlignedNew(std::size_t size, std::align_val_t align) {
  if (Heap.Counting) {
    ++Heap.News;
#ifndef PPM_HEAP_HOOK
    Note(size);
#endif
  }
  const auto alignment = static_cast<std::size_t>(align);
  const std::size_t rounded = (std::max<std::size_t>(size, 1) + alignment - 1) / alignment * alignment;
  if (void* block = std::aligned_alloc(alignment, rounded)) return block;
  throw std::bad_alloc();
}

}  // namespace

// Every form of the global operator new and delete, counted while a test counts.
void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedNew(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return CountedAlignedNew(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return CountedAlignedNew(size, align);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

namespace {

using namespace ppm;

constexpr std::int32_t MeterSize = 600;
constexpr std::size_t LoopBuffers = 800;  // 10 s of sound, played round

// Steady: 800 Hz on A and 1600 Hz on B, ten and twenty periods to a buffer, every buffer the
// same. Moving: tones whose level wanders every 50 ms, with the odd peak near full scale, over
// 10 s played round.
enum class Programme { Steady, Moving };

std::vector<std::array<std::byte, BufferBytes>> SoundOf(Programme programme) {
  std::mt19937 random(32);
  std::uniform_real_distribution<double> jump(0.0, 1.0);
  const bool steady = programme == Programme::Steady;
  std::vector<std::array<std::byte, BufferBytes>> buffers(steady ? 1 : LoopBuffers);
  double level = steady ? 0.5 : 0.2;
  std::size_t frame = 0;
  for (auto& buffer : buffers) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(FramesPerBuffer); ++i, ++frame) {
      if (!steady && frame % 2400 == 0) {
        level = std::clamp(level + (jump(random) - 0.5) * 0.3, 0.01, 0.98);
      }
      const double t = static_cast<double>(frame) / 48000.0;
      const double a = 32767.0 * level * std::sin(2 * std::numbers::pi * 800.0 * t);
      const double b = 32767.0 * level * 0.7 * std::sin(2 * std::numbers::pi * 1600.0 * t);
      test::PutFrame(buffer, i, static_cast<std::int16_t>(std::lround(a)),
                     static_cast<std::int16_t>(std::lround(b)));
    }
  }
  return buffers;
}

// Holds the queued buffers in a ring (a container that grew would count) and hands back the
// oldest, filled with the next buffer of the programme.
class ProgrammeDevice final : public WaveInput {
 public:
  explicit ProgrammeDevice(Programme programme) : Sound(SoundOf(programme)) {}

  std::unique_ptr<CaptureBuffer> ReturnNext() {
    std::unique_ptr<CaptureBuffer> buffer = std::move(Queued[First]);
    First = (First + 1) % Queued.size();
    --Count;
    std::memcpy(buffer->Block.get(), Sound[Next].data(), BufferBytes);
    buffer->Header.dwBytesRecorded = BufferBytes;
    Next = (Next + 1) % Sound.size();
    return buffer;
  }

  WaveResult QueryFormat(const CaptureFormat&) override { return WaveOk; }
  WaveResult Open(const CaptureFormat&, DeliveryFunction) override { return WaveOk; }
  WaveResult PrepareHeader(CaptureBuffer&) override { return WaveOk; }
  WaveResult AddBuffer(std::unique_ptr<CaptureBuffer> buffer) override {
    if (Count == Queued.size()) return WaveErrBadFormat;  // never more than three exist
    Queued[(First + Count++) % Queued.size()] = std::move(buffer);
    return WaveOk;
  }
  WaveResult Start() override { return WaveOk; }
  WaveResult UnprepareHeader(CaptureBuffer&) override { return WaveOk; }
  WaveResult Reset() override { return WaveOk; }
  WaveResult Close() override { return WaveOk; }
  void SetSilenceRest(double) override {}

 private:
  std::vector<std::array<std::byte, BufferBytes>> Sound;
  std::size_t Next = 0;
  std::array<std::unique_ptr<CaptureBuffer>, 3> Queued;
  std::size_t First = 0;
  std::size_t Count = 0;
};

class FailingReporter final : public ErrorReporter {
 public:
  void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
};

// The dialog's field, holding a calibration short enough for a string's own storage.
struct Field final : CalibrationField {
  std::string Text() const override { return " -12"; }
  void SetColour(FieldColour) override {}
  void SetHeadroomCaption(const std::string&) override {}
};

// The meter as the window sets it up with every panel shown, on a surface of the plan's size.
struct AllOnMeter {
  explicit AllOnMeter(Programme programme) : Device(programme) {
    Meter.Scale(MeterSize);
    Meter.AttachCalibrationField(Calibration);
    Meter.SetOverLamps(OverLamps::TruePeak);
    Meter.SetPeakReadout(true);
    Meter.SetLoudnessStrip(true);
    Meter.SetCorrelationMeter(true);
    Meter.SetGoniometer(true);
    SurfaceFacts facts;
    ScaleGeometry(facts.Window, MeterSize);
    facts.BandHeights = Meter.SurfaceBands(facts.Window.MeterWidth);
    const SurfacePlan plan = PlanSurface(facts);
    Image = QImage(plan.SurfaceWidth, plan.SurfaceHeight, QImage::Format_RGB32);
    Image.fill(Qt::black);
    Meter.LayOutSurface(plan);
    Meter.OpenCapture({});
    Meter.PaintFace(facts.Window.MeterWidth, plan.WindowHeight);
    Canvas.ForgetDrawn();
  }

  // One buffer's cycle and what the window takes of it to present.
  void Cycle() {
    Meter.RunMeteringCycle(Device.ReturnNext());
    Drawn += Canvas.DrawnRects().size();
    Canvas.ForgetDrawn();
  }

  ProgrammeDevice Device;
  FailingReporter Errors;
  Field Calibration;
  QImage Image{1, 1, QImage::Format_RGB32};
  QtMeterCanvas Canvas{Image};
  RunningMeter Meter{Device, Canvas, Errors, [] {}};
  std::size_t Drawn = 0;  // rectangles drawn while counting
};

struct CycleCase {
  const char* Name;
  Programme Sound;
  std::size_t WarmUpBuffers;
};

void PrintTo(const CycleCase& c, std::ostream* out) { *out << c.Name; }

class CycleAllocation : public ::testing::TestWithParam<CycleCase> {};

TEST_P(CycleAllocation, TakesOnlyTheReplacementBuffer) {
#ifdef PPM_HEAP_HOOK
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  ASSERT_TRUE(hooked);
#endif
  AllOnMeter meter(GetParam().Sound);
  for (std::size_t i = 0; i < GetParam().WarmUpBuffers; ++i) meter.Cycle();
  // Shown anew and measuring since, a panel must be drawing in the buffers counted.
  ASSERT_NE(meter.Meter.Strip(), nullptr);
  ASSERT_TRUE(meter.Meter.CorrelationMeasured());

  constexpr std::size_t Counted = LoopBuffers;  // a whole playing of the moving programme
  const char* trace = std::getenv("PPM_TRACE_ALLOCATIONS");
  Heap.Trace = trace != nullptr && *trace == '1';
  Heap.Blocks = 0;
  Heap.News = 0;
  meter.Drawn = 0;
  Heap.Counting = true;
  for (std::size_t i = 0; i < Counted; ++i) meter.Cycle();
  Heap.Counting = false;
  Heap.Trace = false;

  EXPECT_GT(meter.Drawn, Counted / 4) << "the cycles counted drew next to nothing";
  // Two blocks a cycle, a CaptureBuffer and its data, and nothing else.
  EXPECT_EQ(Heap.News, 2 * Counted);
#ifdef PPM_HEAP_HOOK
  EXPECT_EQ(Heap.Blocks, 2 * Counted);
#endif
  std::string strays;
  for (std::size_t i = 0; i < std::min(Heap.Blocks.load(), HeapCount::Kept); ++i) {
    const std::size_t size = Heap.Sizes[i];
    if (size != sizeof(CaptureBuffer) && size != BufferBytes) {
      strays += " " + std::to_string(size);
    }
  }
  EXPECT_EQ(strays, "") << "blocks of other sizes (bytes) among the first " << HeapCount::Kept
                        << "; PPM_TRACE_ALLOCATIONS=1 prints where each is taken";
}

// The steady programme warms up for four seconds. The moving one plays round three times first:
// a needle position or a figure drawn for the first time is remembered, which takes memory, and
// the strip's integrated loudness and range settle over the first playings, each new figure a
// new text. After that every one it shows has been drawn before.
INSTANTIATE_TEST_SUITE_P(
    AllOn, CycleAllocation,
    ::testing::Values(CycleCase{"Steady", Programme::Steady, 320},
                      CycleCase{"Moving", Programme::Moving, 3 * LoopBuffers}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return std::string(info.param.Name); });

}  // namespace
