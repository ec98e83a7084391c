// An hour of programme through the running meter, buffer by buffer against a straight replay of the
// same sound through the meter's arithmetic. Everything the metering cycle carries from one buffer
// to the next (the needles, the lamps' shared hold, the buffers queued with the device, the heap)
// must come out of the hour as exact as out of the first second.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/BufferEvaluation.h"
#include "core/Calibration.h"
#include "core/Needles.h"
#include "core/OverIndicator.h"
#include "core/ScaleTable.h"
#include "display/MeterGeometry.h"
#include "meter/RunningMeter.h"
#include "tests/support/ColourFigures.h"
#include "tests/support/FrameEncoder.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/ScriptedWaveInput.h"

// The capture blocks alive and the heap in use are read from AddressSanitizer's allocator, which
// the test build always has; elsewhere the hour runs without those two checks.
#if defined(__SANITIZE_ADDRESS__)
#define PPM_SOAK_WATCHES_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PPM_SOAK_WATCHES_HEAP 1
#endif
#endif

#ifdef PPM_SOAK_WATCHES_HEAP
// The allocator's own interface; GCC ships the library but not its header.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onAllocate)(const volatile void*, std::size_t),
                                              void (*onFree)(const volatile void*));
std::size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_get_ownership(const volatile void* p);
}
#endif

namespace ppm {
namespace {

using test::DeliveryQueue;
using test::Op;
using test::Recorded;
using test::RecordingCanvas;
using test::ScriptedWaveInput;
using test::ThrowingErrorReporter;
using test::WaveCall;

constexpr int BuffersPerSecond = 80;  // 48 000 frames a second, 600 to a buffer
constexpr int BuffersPerMinute = 60 * BuffersPerSecond;
constexpr int BuffersPerHour = 60 * BuffersPerMinute;
constexpr int QueuedBuffers = 3;

// ---------------------------------------------------------------------------------------------
// The capture blocks alive right now, kept by the allocator's hooks: every allocation of exactly a
// block's size is taken for a capture block (the test asks for no other of that size, and the
// check against the device's blocks after each cycle would show a stranger). The hooks run on the
// one thread this program has.
namespace liveblocks {

constexpr std::size_t Slots = 16;
std::array<const volatile void*, Slots> Blocks{};
int Count = 0;
int Peak = 0;        // the most alive at once since the last ResetPeak
bool Overflow = false;

[[maybe_unused]] void OnAllocate(const volatile void* p, std::size_t size) {
  if (size != static_cast<std::size_t>(BufferBytes)) return;
  for (const volatile void*& slot : Blocks) {
    if (slot == nullptr) {
      slot = p;
      ++Count;
      if (Count > Peak) Peak = Count;
      return;
    }
  }
  Overflow = true;
}

[[maybe_unused]] void OnFree(const volatile void* p) {
  for (const volatile void*& slot : Blocks) {
    if (slot == p) {
      slot = nullptr;
      --Count;
      return;
    }
  }
}

bool IsAlive(const void* block) {
  for (const volatile void* slot : Blocks)
    if (slot == block) return true;
  return false;
}

void ResetPeak() { Peak = Count; }

bool Install() {
#ifdef PPM_SOAK_WATCHES_HEAP
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
  return installed;
#else
  return false;
#endif
}

}  // namespace liveblocks

std::size_t HeapInUse() {
#ifdef PPM_SOAK_WATCHES_HEAP
  return __sanitizer_get_current_allocated_bytes();
#else
  return 0;
#endif
}

bool StillAllocated([[maybe_unused]] const void* p) {
#ifdef PPM_SOAK_WATCHES_HEAP
  return __sanitizer_get_ownership(p) != 0;
#else
  return false;
#endif
}

// ---------------------------------------------------------------------------------------------
// The programme: an hour of scenes drawn from a seeded generator, made one buffer at a time.

// SplitMix64: plain integer arithmetic, so that the hour is the same sound with every compiler and
// standard library (the standard distributions differ between libraries).
class Random {
 public:
  explicit Random(std::uint64_t seed) : State(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  // Uniform in [low, high].
  std::int32_t Between(std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool OneIn(std::int32_t n) { return Between(1, n) == 1; }

 private:
  std::uint64_t State;
};

enum class SceneKind { Silence, Quiet, Programme, Loud, Square, Tone, Clicks };
constexpr std::size_t SceneKinds = 7;

struct SceneRecipe {
  SceneKind Kind;
  const char* Name;
  std::int32_t Weight;      // how often it is chosen, against the others
  std::int32_t MinBuffers;  // its length
  std::int32_t MaxBuffers;
};

// About ten seconds a scene on average, some 350 in the hour. Loud programme, squares and clicks
// light the lamps; silence, quiet passages and tones after them let the hold run out and the
// needles fall back to rest.
constexpr std::array<SceneRecipe, SceneKinds> Recipes{{
    {SceneKind::Silence, "silence", 3, 4, 1200},
    {SceneKind::Quiet, "quiet passage", 3, 200, 2400},
    {SceneKind::Programme, "programme", 5, 400, 2400},
    {SceneKind::Loud, "loud programme with overs", 2, 40, 800},
    {SceneKind::Square, "full-scale square wave", 2, 2, 400},
    {SceneKind::Tone, "line-up tone", 1, 80, 1600},
    {SceneKind::Clicks, "clicks over silence", 2, 80, 800},
}};

// One channel's sound in a scene: a tone (sine or full-scale-style square) and noise, both in
// sample units before the scene's gain.
struct Voice {
  double ToneLevel = 0.0;
  double NoiseLevel = 0.0;
  std::uint32_t Phase = 0;
  std::uint32_t Step = 0;  // 2^32 is one period
  bool Square = false;
};

// How channel B relates to A.
enum class Image { Independent, Same, Inverted, LeftOnly, RightOnly };

class ProgrammeGenerator {
 public:
  explicit ProgrammeGenerator(std::uint64_t seed) : Dice(seed) {
    for (std::size_t i = 0; i < Sine.size(); ++i)
      Sine[i] = std::sin(2.0 * 3.14159265358979323846 * static_cast<double>(i) /
                         static_cast<double>(Sine.size()));
  }

  // Writes the next 12.5 ms of the programme; true when a new scene begins with it.
  bool Next(std::span<std::byte, BufferBytes> block) {
    const bool begins = BuffersLeft == 0;
    if (begins) BeginScene();
    --BuffersLeft;
    if (Recipe->Kind == SceneKind::Programme || Recipe->Kind == SceneKind::Loud ||
        Recipe->Kind == SceneKind::Quiet) {
      // Syllables and phrases: the level drifts toward a target that changes now and then.
      if (Dice.OneIn(10)) TargetGain = 0.05 + 0.95 * Dice.Unit();
      Gain += (TargetGain - Gain) * 0.3;
    }
    Click click = Recipe->Kind == SceneKind::Clicks && Dice.OneIn(6) ? NewClick() : Click{};

    for (std::size_t frame = 0; frame < static_cast<std::size_t>(FramesPerBuffer); ++frame) {
      double a = Gain * Sound(A);
      double b = Gain * Sound(B);
      switch (Picture) {
        case Image::Independent: break;
        case Image::Same: b = a; break;
        case Image::Inverted: b = -a; break;
        case Image::LeftOnly: b = 0.0; break;
        case Image::RightOnly: a = 0.0; break;
      }
      if (frame >= click.First && frame < click.First + click.Length) {
        if (click.OnA) a += click.Level;
        if (click.OnB) b += click.Level;
      }
      test::PutFrame(block, frame, Clamp(a), Clamp(b));
    }
    return begins;
  }

  const SceneRecipe& Scene() const { return *Recipe; }
  // A new dial mode for the scene that just began, or the one in force.
  DialMode ModeFor(DialMode current) {
    if (!Dice.OneIn(4)) return current;
    constexpr std::array<DialMode, 3> modes{DialMode::AB, DialMode::MSMinus6, DialMode::MSMinus3};
    return modes[static_cast<std::size_t>(Dice.Between(0, 2))];
  }

 private:
  struct Click {
    std::size_t First = 0;
    std::size_t Length = 0;
    double Level = 0.0;
    bool OnA = false;
    bool OnB = false;
  };

  static std::int16_t Clamp(double x) {
    const double r = std::nearbyint(x);
    if (r > 32767.0) return 32767;
    if (r < -32768.0) return -32768;
    return static_cast<std::int16_t>(r);
  }

  static double DbToSample(double db) { return 32768.0 * std::pow(10.0, db / 20.0); }

  std::uint32_t StepFor(double hertz) const {
    return static_cast<std::uint32_t>(hertz / 48000.0 * 4294967296.0);
  }

  double Sound(Voice& v) {
    // Noise from the top bits of a 32-bit xorshift: cheap, and in [-1, 1).
    Noise ^= Noise << 13;
    Noise ^= Noise >> 17;
    Noise ^= Noise << 5;
    const double noise = static_cast<double>(static_cast<std::int32_t>(Noise)) * 0x1.0p-31;
    const double tone = v.Square ? (v.Phase < 0x80000000u ? 1.0 : -1.0) : Sine[v.Phase >> 20];
    v.Phase += v.Step;
    return v.ToneLevel * tone + v.NoiseLevel * noise;
  }

  Voice NewVoice(double levelDb, double noiseDb) {
    Voice v;
    v.ToneLevel = DbToSample(levelDb);
    v.NoiseLevel = DbToSample(noiseDb);
    v.Step = StepFor(40.0 + 4000.0 * Dice.Unit() * Dice.Unit());
    v.Phase = static_cast<std::uint32_t>(Dice.Next());
    return v;
  }

  Click NewClick() {
    Click c;
    c.Length = static_cast<std::size_t>(Dice.Between(1, 40));
    // Anywhere; or over the last frame the meter reads; or only in the three frames after it,
    // which the meter never reads.
    switch (Dice.Between(0, 2)) {
      case 0: c.First = static_cast<std::size_t>(Dice.Between(0, FramesPerBuffer - 1)); break;
      case 1: {
        const std::int32_t before = Dice.Between(0, static_cast<std::int32_t>(c.Length) - 1);
        c.First = static_cast<std::size_t>(EvaluatedFrames - 1 - before);
        break;
      }
      default:
        c.First = static_cast<std::size_t>(EvaluatedFrames);
        c.Length = std::min<std::size_t>(c.Length, FramesPerBuffer - EvaluatedFrames);
        break;
    }
    c.Level = (Dice.OneIn(2) ? 1.0 : -1.0) * Dice.Between(16000, 32768);
    const std::int32_t sides = Dice.Between(0, 2);
    c.OnA = sides != 1;
    c.OnB = sides != 0;
    return c;
  }

  void BeginScene() {
    std::int32_t total = 0;
    for (const SceneRecipe& r : Recipes) total += r.Weight;
    std::int32_t pick = Dice.Between(1, total);
    Recipe = &Recipes.front();
    for (const SceneRecipe& r : Recipes) {
      if (pick <= r.Weight) {
        Recipe = &r;
        break;
      }
      pick -= r.Weight;
    }
    BuffersLeft = Dice.Between(Recipe->MinBuffers, Recipe->MaxBuffers);
    Gain = TargetGain = 1.0;
    constexpr std::array<Image, 5> images{Image::Independent, Image::Same, Image::Inverted,
                                          Image::LeftOnly, Image::RightOnly};
    Picture = images[static_cast<std::size_t>(Dice.Between(0, 4))];
    A = B = Voice{};
    switch (Recipe->Kind) {
      case SceneKind::Silence:
      case SceneKind::Clicks:
        break;
      case SceneKind::Quiet:
        A = NewVoice(-40.0 - 20.0 * Dice.Unit(), -50.0 - 20.0 * Dice.Unit());
        B = NewVoice(-40.0 - 20.0 * Dice.Unit(), -50.0 - 20.0 * Dice.Unit());
        break;
      case SceneKind::Programme:
        A = NewVoice(-24.0 + 18.0 * Dice.Unit(), -34.0 + 14.0 * Dice.Unit());
        B = NewVoice(-24.0 + 18.0 * Dice.Unit(), -34.0 + 14.0 * Dice.Unit());
        break;
      case SceneKind::Loud:
        // Up to 3 dB beyond full scale: clipped, and often over the lamps' level.
        A = NewVoice(-4.0 + 7.0 * Dice.Unit(), -20.0 + 10.0 * Dice.Unit());
        B = NewVoice(-4.0 + 7.0 * Dice.Unit(), -20.0 + 10.0 * Dice.Unit());
        break;
      case SceneKind::Square:
        // Exactly +32767 and -32768, from mains hum to the top of the band.
        A.ToneLevel = B.ToneLevel = 32768.0;
        A.Square = B.Square = true;
        A.Step = StepFor(20.0 + 12000.0 * Dice.Unit() * Dice.Unit());
        B.Step = Dice.OneIn(2) ? A.Step : StepFor(20.0 + 12000.0 * Dice.Unit());
        break;
      case SceneKind::Tone:
        A = NewVoice(-30.0 + 30.0 * Dice.Unit(), -200.0);
        A.Step = StepFor(1000.0);
        B = A;
        break;
    }
  }

  Random Dice;
  std::uint32_t Noise = 0x9E3779B9u;
  std::array<double, 4096> Sine{};
  const SceneRecipe* Recipe = &Recipes.front();
  std::int32_t BuffersLeft = 0;
  double Gain = 1.0;
  double TargetGain = 1.0;
  Image Picture = Image::Independent;
  Voice A;
  Voice B;
};

// The calibrations typed into the settings dialog over the hour, from the given minute on.
struct CalibrationStep {
  std::int32_t Minute;
  std::string_view Text;
  double Reads;  // what the meter reads it as, in dBFS
  bool Parses;
};
constexpr std::array<CalibrationStep, 5> CalibrationSchedule{{
    {0, " -12", -12.0, true},
    {14, "-18", -18.0, true},
    {27, "-9.5", -9.5, true},
    // Not a number: the field turns red and the meter reads at 0 dBFS until it is corrected.
    {39, "-18 dBFS", 0.0, false},
    {44, "-20", -20.0, true},
}};

const char* ModeName(DialMode mode) {
  switch (mode) {
    case DialMode::AB: return "A/B";
    case DialMode::MSMinus6: return "M/S -6 dB";
    case DialMode::MSMinus3: return "M/S -3 dB";
  }
  return "?";
}

// ---------------------------------------------------------------------------------------------
// The straight replay: the same buffers through the meter's arithmetic, with no device, canvas or
// cycle in between.

struct LampDrawing {
  std::int32_t X = 0;
  bool Lit = false;
  friend bool operator==(const LampDrawing&, const LampDrawing&) = default;
};

class Replay {
 public:
  Replay() { BuildScaleTable(Table); }

  // The lamps to be drawn for this buffer, in order, and the needles after it.
  void Step(std::span<const std::byte, BufferBytes> block, DialMode mode,
            CalibrationDivisor divisor, const MeterGeometry& geometry) {
    const BufferLevels levels = EvaluateBuffer(block, mode);
    const LampActions actions = UpdateOverIndicator(Hold, levels.LoudestA, levels.LoudestB);
    Lamps.clear();
    Take(actions.Left, geometry.LampAX, 0);
    Take(actions.Right, geometry.LampBX, 1);
    Readings = {Table.Entries[static_cast<std::size_t>(LevelIndex(levels.PeakA, divisor))],
                Table.Entries[static_cast<std::size_t>(LevelIndex(levels.PeakB, divisor))]};
    UpdateNeedles(Needles, Table, levels.PeakA, levels.PeakB, divisor);
  }

  NeedleState Needles;
  std::array<std::int32_t, 2> Readings{};  // the scale positions of this buffer's peaks
  std::vector<LampDrawing> Lamps;
  std::array<bool, 2> LampLit{};
  // What the hour went through, to show the programme reached every corner.
  std::array<std::int32_t, 2> LampsLit{};
  std::array<std::int32_t, 2> HoldsRunOut{};  // a lit lamp went dark

 private:
  void Take(LampAction action, std::int32_t x, std::size_t side) {
    if (action == LampAction::Unchanged) return;
    const bool lit = action == LampAction::Lit;
    Lamps.push_back({x, lit});
    if (lit) ++LampsLit[side];
    if (LampLit[side] && !lit) ++HoldsRunOut[side];
    LampLit[side] = lit;
  }

  ScaleTable Table;
  HoldCount Hold;
};

// ---------------------------------------------------------------------------------------------
// The meter and its doubles, as the meter window holds them.

struct SoakField final : CalibrationField {
  std::string Text() const override { return std::string(FieldText); }
  void SetColour(FieldColour colour) override { Colour = colour; }
  void SetHeadroomCaption(const std::string& caption) override { Caption = caption; }

  std::string_view FieldText;
  FieldColour Colour = FieldColour::Normal;
  std::string Caption;
};

struct SoakRig {
  SoakRig() {
    // Room for the busiest cycle's drawing from the start, so that the log's growth never looks
    // like the meter's.
    Canvas.Log.reserve(256);
    Meter.Scale(DesignWidth);
    Meter.AttachCalibrationField(Field);
    Meter.OpenCapture(Events.Function());
    Meter.PaintFace(DesignWidth, Meter.Geometry().HeightFull);
    ForgetHistory();

    const MeterGeometry& g = Meter.Geometry();
    PivotA = Point{g.PivotAX, g.PivotY};
    PivotB = Point{g.PivotAX + g.PivotBOffset, g.PivotY};
    for (std::int32_t p = 0; p < static_cast<std::int32_t>(TipA.size()); ++p) {
      const long double angle = DialAngle(ScaleDegrees(p));
      TipA[static_cast<std::size_t>(p)] = DialPoint(PivotA.X, PivotA.Y, angle, g.NeedleLength);
      TipB[static_cast<std::size_t>(p)] = DialPoint(PivotB.X, PivotB.Y, angle, g.NeedleLength);
    }
  }

  // The doubles keep every call and drawing; an hour of that would be the test's own leak.
  void ForgetHistory() {
    Canvas.Log.clear();
    Device.Calls.clear();
    Device.HeadersAtPrepare.clear();
    Device.BlocksAtPrepare.clear();
  }

  // The lamps drawn in the last cycle, and the needles: the end of the one line from each pivot in
  // the needles' colour and width; false when a needle was not drawn exactly once.
  bool ReadDrawing(std::vector<LampDrawing>& lamps, Point& tipA, Point& tipB) const {
    lamps.clear();
    int needlesA = 0;
    int needlesB = 0;
    for (const Recorded& op : Canvas.Log) {
      if (op.Kind == Op::Ellipse) {
        lamps.push_back({op.Args[0], op.Before.BrushColour == test::LampRed});
        if (op.Before.BrushColour != test::LampRed && op.Before.BrushColour != test::LampDarkRed)
          return false;
      } else if (op.Kind == Op::LineTo && op.Before.PenColour == test::White &&
                 op.Before.PenWidthPx == Meter.Geometry().NeedleWidth) {
        const Point from{op.Args[0], op.Args[1]};
        const Point to{op.Args[2], op.Args[3]};
        if (from == PivotA) {
          tipA = to;
          ++needlesA;
        } else if (from == PivotB) {
          tipB = to;
          ++needlesB;
        }
      }
    }
    return needlesA == 1 && needlesB == 1;
  }

  ScriptedWaveInput Device;
  ThrowingErrorReporter Errors;
  DeliveryQueue Events;
  SoakField Field;
  RecordingCanvas Canvas;
  int CloseRequests = 0;
  RunningMeter Meter{Device, Canvas, Errors, [this] { ++CloseRequests; }};
  Point PivotA;
  Point PivotB;
  std::array<Point, 256> TipA{};  // where each needle position puts the tip
  std::array<Point, 256> TipB{};
};

std::string Where(std::int32_t buffer, const SceneRecipe& scene, DialMode mode,
                  const CalibrationStep& calibration) {
  const std::int32_t ms = buffer * 25 / 2;
  std::ostringstream out;
  out << "buffer " << buffer << " (" << ms / 60000 << ":" << std::setw(2) << std::setfill('0')
      << ms / 1000 % 60 << "." << std::setw(3) << ms % 1000 << "), " << scene.Name << ", "
      << ModeName(mode) << ", calibration \"" << calibration.Text << "\": ";
  return out.str();
}

std::string Text(const Point& p) {
  return "(" + std::to_string(p.X) + ", " + std::to_string(p.Y) + ")";
}

std::ostream& operator<<(std::ostream& out, const std::vector<LampDrawing>& lamps) {
  out << "[";
  for (const LampDrawing& l : lamps) out << " " << (l.Lit ? "lit" : "dark") << "@" << l.X;
  return out << " ]";
}

// ---------------------------------------------------------------------------------------------

TEST(SoakTest, OneHourOfAudio) {
  const bool watchingHeap = liveblocks::Install();
#ifdef PPM_SOAK_WATCHES_HEAP
  ASSERT_TRUE(watchingHeap) << "the allocator refused the hooks that count the capture blocks";
#endif
  SoakRig rig;
  Replay replay;
  ProgrammeGenerator programme(20240611);
  std::array<std::byte, BufferBytes> block{};
  std::vector<LampDrawing> lampsDrawn;
  lampsDrawn.reserve(4);
  const std::vector<WaveCall> cycleCalls{WaveCall::UnprepareHeader, WaveCall::PrepareHeader,
                                         WaveCall::AddBuffer};
  ASSERT_EQ(rig.Meter.Capture().BuffersOut, QueuedBuffers);
  if (watchingHeap) {
    ASSERT_EQ(liveblocks::Count, QueuedBuffers);
  }

  DialMode mode = DialMode::AB;
  std::size_t calibrationStep = 0;
  std::size_t heapAfterFirstMinute = 0;
  std::array<std::int32_t, SceneKinds> sceneBuffers{};
  std::array<std::int32_t, 3> modeBuffers{};
  std::array<bool, 2> topReached{};
  std::array<bool, 2> restReached{};
  std::int32_t redFieldBuffers = 0;
  std::array<std::int32_t, 2> previousNeedles{};

  for (std::int32_t n = 0; n < BuffersPerHour; ++n) {
    // The programme, the dial mode and the calibration for this buffer.
    if (programme.Next(block)) {
      mode = programme.ModeFor(mode);
      rig.Meter.SetDialMode(mode);
    }
    while (calibrationStep + 1 < CalibrationSchedule.size() &&
           n == CalibrationSchedule[calibrationStep + 1].Minute * BuffersPerMinute)
      ++calibrationStep;
    const CalibrationStep& calibration = CalibrationSchedule[calibrationStep];
    rig.Field.FieldText = calibration.Text;
    const SceneRecipe& scene = programme.Scene();
    ++sceneBuffers[static_cast<std::size_t>(scene.Kind)];
    ++modeBuffers[static_cast<std::size_t>(mode)];

    // The device fills its oldest buffer and posts it; the meter still counts it as out.
    ASSERT_TRUE(rig.Device.ReturnNext(block)) << Where(n, scene, mode, calibration);
    if (rig.Device.Held.size() != QueuedBuffers - 1 || rig.Events.Pending.size() != 1 ||
        rig.Meter.Capture().BuffersOut != QueuedBuffers) {
      FAIL() << Where(n, scene, mode, calibration) << "before the cycle the device holds "
             << rig.Device.Held.size() << ", " << rig.Events.Pending.size()
             << " posted, the meter counts " << rig.Meter.Capture().BuffersOut << " out";
    }
    std::unique_ptr<CaptureBuffer> buffer = rig.Events.Next();
    const CaptureBuffer* taken = buffer.get();
    const std::byte* takenBlock = buffer->Block.get();
    liveblocks::ResetPeak();

    rig.Meter.RunMeteringCycle(std::move(buffer));
    replay.Step(block, mode, ComputeCalibrationDivisor(calibration.Reads), rig.Meter.Geometry());

    // The queue: one taken back, one fresh buffer in its place, three out again.
    const CaptureState& capture = rig.Meter.Capture();
    if (capture.BuffersOut != QueuedBuffers || rig.Device.Held.size() != QueuedBuffers ||
        !rig.Events.Pending.empty() || rig.Device.Calls != cycleCalls || rig.CloseRequests != 0) {
      std::ostringstream calls;
      for (WaveCall call : rig.Device.Calls) calls << " " << WaveCallName(call);
      FAIL() << Where(n, scene, mode, calibration) << "after the cycle the meter counts "
             << capture.BuffersOut << " out, the device holds " << rig.Device.Held.size() << ", "
             << rig.Events.Pending.size() << " posted, " << rig.CloseRequests
             << " close requests; device calls:" << calls.str();
    }
    // The buffer taken back is gone by the cycle's end (its address may already serve the fresh
    // one), and never more than three blocks existed at once.
    if (watchingHeap) {
      bool reused = false;
      for (const auto& held : rig.Device.Held) reused = reused || held.get() == taken;
      if (StillAllocated(taken) && !reused) {
        FAIL() << Where(n, scene, mode, calibration) << "the buffer taken back outlived its cycle";
      }
      bool heldAlive = true;
      for (const auto& held : rig.Device.Held)
        heldAlive = heldAlive && liveblocks::IsAlive(held->Block.get());
      if (liveblocks::Peak > QueuedBuffers || liveblocks::Count != QueuedBuffers || !heldAlive ||
          liveblocks::Overflow) {
        FAIL() << Where(n, scene, mode, calibration) << liveblocks::Count
               << " capture blocks alive after the cycle (" << liveblocks::Peak
               << " at most during it), the block taken back "
               << (liveblocks::IsAlive(takenBlock) ? "still alive" : "released")
               << ", the device's blocks " << (heldAlive ? "all alive" : "not all alive");
      }
    }

    // The needles and the lamps: what the meter holds and drew against the replay.
    const NeedleState& needles = rig.Meter.Needles();
    Point tipA;
    Point tipB;
    const bool bothDrawn = rig.ReadDrawing(lampsDrawn, tipA, tipB);
    if (needles.NeedleA != replay.Needles.NeedleA || needles.NeedleB != replay.Needles.NeedleB ||
        lampsDrawn != replay.Lamps || !bothDrawn ||
        tipA != rig.TipA[static_cast<std::size_t>(replay.Needles.NeedleA)] ||
        tipB != rig.TipB[static_cast<std::size_t>(replay.Needles.NeedleB)]) {
      FAIL() << Where(n, scene, mode, calibration) << "needles " << needles.NeedleA << "/"
             << needles.NeedleB << ", replay " << replay.Needles.NeedleA << "/"
             << replay.Needles.NeedleB << "; tips drawn " << (bothDrawn ? "" : "(not once each) ")
             << Text(tipA) << " " << Text(tipB) << ", replay's "
             << Text(rig.TipA[static_cast<std::size_t>(replay.Needles.NeedleA)]) << " "
             << Text(rig.TipB[static_cast<std::size_t>(replay.Needles.NeedleB)]) << "; lamps drawn "
             << lampsDrawn << ", replay " << replay.Lamps;
    }
    // Beside the replay, which shares the meter's arithmetic, what a person watching would check:
    // a needle shows at least its buffer's reading, and falls no faster than one position a buffer.
    for (std::size_t side = 0; side < 2; ++side) {
      const std::int32_t position = side == 0 ? needles.NeedleA : needles.NeedleB;
      const std::int32_t reading = replay.Readings[side];
      if (position < reading || position < previousNeedles[side] - 1) {
        FAIL() << Where(n, scene, mode, calibration) << (side == 0 ? "left" : "right")
               << " needle at " << position << ", the buffer reads " << reading
               << ", the needle stood at " << previousNeedles[side];
      }
      previousNeedles[side] = position;
      topReached[side] = topReached[side] || position == 255;
      restReached[side] = restReached[side] || position == 1;
    }
    const FieldColour fieldColour = calibration.Parses ? FieldColour::Normal : FieldColour::Red;
    if (rig.Field.Colour != fieldColour) {
      FAIL() << Where(n, scene, mode, calibration) << "the calibration field has the wrong colour";
    }
    if (::testing::Test::HasFailure()) FAIL() << Where(n, scene, mode, calibration) << "as above";

    redFieldBuffers += calibration.Parses ? 0 : 1;

    rig.ForgetHistory();
    // The heap stays flat: at every minute no more in use than after the first, give or take a
    // block of the event queues; a byte kept for every buffer would be 4800 more a minute.
    if (watchingHeap && (n + 1) % BuffersPerMinute == 0) {
      const std::size_t inUse = HeapInUse();
      if (heapAfterFirstMinute == 0) heapAfterFirstMinute = inUse;
      constexpr std::size_t Slack = 4096;
      if (inUse > heapAfterFirstMinute + Slack) {
        FAIL() << Where(n, scene, mode, calibration) << "heap in use " << inUse
               << " bytes, after the first minute " << heapAfterFirstMinute;
      }
    }
  }

  // The end of the run: the close drains the three queued buffers without replacement.
  EXPECT_FALSE(rig.Meter.CloseQuery());
  ASSERT_EQ(rig.Events.Pending.size(), static_cast<std::size_t>(QueuedBuffers));
  for (int drained = 1; drained <= QueuedBuffers; ++drained) {
    rig.Meter.RunMeteringCycle(rig.Events.Next());
    EXPECT_EQ(rig.Meter.Capture().BuffersOut, QueuedBuffers - drained);
  }
  EXPECT_EQ(rig.CloseRequests, 1);
  EXPECT_EQ(rig.Device.HeldAtClose, 0);
  EXPECT_TRUE(rig.Meter.CloseQuery());
  if (watchingHeap) {
    EXPECT_EQ(liveblocks::Count, 0) << "capture blocks left after the close";
  }

  // The programme reached every corner it was written for.
  for (std::size_t k = 0; k < SceneKinds; ++k)
    EXPECT_GT(sceneBuffers[k], 10 * BuffersPerSecond) << Recipes[k].Name;
  for (std::size_t m = 0; m < modeBuffers.size(); ++m)
    EXPECT_GT(modeBuffers[m], 2 * BuffersPerMinute) << ModeName(static_cast<DialMode>(m));
  for (std::size_t side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "left" : "right");
    EXPECT_GT(replay.LampsLit[side], 1000);
    EXPECT_GT(replay.HoldsRunOut[side], 50);
    EXPECT_TRUE(topReached[side]);
    EXPECT_TRUE(restReached[side]);
  }
  EXPECT_GT(redFieldBuffers, 0);
}

}  // namespace
}  // namespace ppm
