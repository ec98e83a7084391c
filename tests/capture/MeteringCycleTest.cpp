/*
 * Runs the complete metering cycle, MMWimData, on buffers of constant samples and checks what it
 * leaves on a recording canvas, in the calibration field, in the needles and at a scripted device.
 * SetUp builds the scale table and opens the capture, so every test starts with three buffers
 * queued. Cycle has the device return a filled buffer, and RunPosted takes the posted event and
 * hands it to MMWimData with a context made from the fixture's members. Needles, canvas log and
 * field keep their contents from one cycle to the next unless a test resets them.
 */
#include "capture/MeteringCycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/ScaleTable.h"
#include "display/FacePainter.h"
#include "tests/capture/ScriptedWaveInput.h"
#include "tests/display/RecordingCanvas.h"

namespace ppm {
namespace {

using test::DeliveryQueue;
using test::Op;
using test::RecordingCanvas;
using test::ScriptedWaveInput;
using test::ShownError;
using test::ThrowingErrorReporter;
using test::WaveCall;

// The dialog's calibration field as a plain struct.
struct FakeField final : CalibrationField {
  std::string Text() const override { return FieldText; }
  void SetColour(FieldColour colour) override { Colours.push_back(colour); }
  void SetHeadroomCaption(const std::string& caption) override { Caption = caption; }

  std::string FieldText = " -12";
  std::vector<FieldColour> Colours;  // every colour set, in order
  std::string Caption;
};

// Builds interleaved 16-bit frames, low byte first: a in bytes 0 and 1 of each frame, b in bytes 2
// and 3. For example, -30000 is 0x8AD0 and is stored as D0 8A.
std::array<std::byte, BufferBytes> ConstantBuffer(int a, int b) {
  std::array<std::byte, BufferBytes> block{};
  for (int frame = 0; frame < FramesPerBuffer; ++frame) {
    const auto put = [&block](int offset, int sample) {
      // Going through the signed 16-bit type to the unsigned one keeps the two's complement bits,
      // so that the shift below yields the plain high byte.
      const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(sample));
      block[static_cast<std::size_t>(offset)] = static_cast<std::byte>(value & 0xFF);
      block[static_cast<std::size_t>(offset + 1)] = static_cast<std::byte>(value >> 8);
    };
    put(frame * 4, a);
    put(frame * 4 + 2, b);
  }
  return block;
}

class MeteringCycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a filled table the needles would stay at rest whatever the samples are.
    BuildScaleTable(Table);
    OpenCapture(Capture, Device, Events.Function(), Errors);
  }

  // Made anew for each run, so a mode, law or separator that a test has just set counts from its
  // next cycle on.
  MeteringContext Context() {
    return MeteringContext{Capture, Errors, Field,   Canvas,      Geometry, Table, Needles,
                           Tips,    Hold,   Request, MSMode,      Msix,     Separator};
  }

  // The device returns its oldest buffer filled with constant samples, and the cycle runs on it.
  void Cycle(int a, int b) {
    const auto block = ConstantBuffer(a, b);
    ASSERT_TRUE(Device.ReturnNext(block));
    RunPosted();
  }

  // Returns void because ASSERT_NE needs that; a failed assertion leaves this helper, not the test
  // that called it.
  void RunPosted() {
    auto buffer = Events.Next();
    ASSERT_NE(buffer, nullptr);
    MeteringContext context = Context();
    MMWimData(context, std::move(buffer));
  }

  // Counts over the whole log, so a test that wants one cycle's share takes the difference of two
  // counts or clears the log.
  std::size_t CountOf(Op kind) const {
    return static_cast<std::size_t>(std::count_if(Canvas.Log.begin(), Canvas.Log.end(),
                                                  [kind](const auto& op) { return op.Kind == kind; }));
  }

  ScriptedWaveInput Device;
  ThrowingErrorReporter Errors;
  DeliveryQueue Events;
  CaptureState Capture;
  FakeField Field;
  RecordingCanvas Canvas;
  MeterGeometry Geometry;  // the design values, 462 wide
  ScaleTable Table;
  NeedleState Needles;
  NeedleTips Tips;
  HoldCount Hold;
  int CloseRequests = 0;
  // Stands in for the window's close: it only counts, and a test can then ask CaptureCloseQuery
  // itself.
  std::function<void()> Request = [this] { ++CloseRequests; };
  bool MSMode = false;
  bool Msix = true;
  std::string Separator = ".";
};

TEST_F(MeteringCycleTest, EveryCycleEndsWithThreeBuffersQueuedAndTheNeedlesRedrawn) {
  for (int cycle = 1; cycle <= 5; ++cycle) {
    Cycle(0, 0);
    EXPECT_EQ(Capture.BuffersOut, 3);
    EXPECT_EQ(CountOf(Op::SetClipRect), static_cast<std::size_t>(cycle));
    EXPECT_EQ(CountOf(Op::ClearClip), static_cast<std::size_t>(cycle));
  }
  EXPECT_EQ(Device.CountOf(WaveCall::PrepareHeader), 3 + 5);
  // Position 1 is the needle at rest, where silence leaves it.
  EXPECT_EQ(Needles.NeedleA, 1);
  EXPECT_EQ(Needles.NeedleB, 1);
  EXPECT_EQ(CloseRequests, 0);
}

TEST_F(MeteringCycleTest, StepsRunInOrderLampsThenSolidPenThenNeedlesThenTheReplacement) {
  // A loud last frame: both lamps are drawn lit in this cycle.
  const auto block = ConstantBuffer(30000, -30000);
  ASSERT_TRUE(Device.ReturnNext(block));
  // Taken after the device's return, so that the calls copied out below are those of the cycle
  // alone.
  const std::size_t callsBefore = Device.Calls.size();
  RunPosted();

  const auto& log = Canvas.Log;
  std::vector<Op> kinds;
  for (const auto& op : log) kinds.push_back(op.Kind);
  // The index of the first such operation, or the length of the log when there is none; a missing
  // SetPenStyle therefore fails the second comparison below.
  const auto first = [&kinds](Op kind) { return std::find(kinds.begin(), kinds.end(), kind) - kinds.begin(); };
  ASSERT_EQ(CountOf(Op::Ellipse), 2u);
  EXPECT_LT(first(Op::Ellipse), first(Op::SetPenStyle));
  EXPECT_LT(first(Op::SetPenStyle), first(Op::SetClipRect));
  EXPECT_EQ(kinds.back(), Op::ClearClip);

  // Left lamp first, at LampAX, then the right at LampBX, both lit.
  std::vector<std::vector<std::int32_t>> lamps;
  // Each lamp becomes a pair: its first coordinate, and 1 if the brush had the lit colour at that
  // moment, else 0.
  for (const auto& op : log)
    if (op.Kind == Op::Ellipse) lamps.push_back({op.Args[0], op.Before.BrushColour == ColourLampLit});
  EXPECT_EQ(lamps, (std::vector<std::vector<std::int32_t>>{{Geometry.LampAX, 1}, {Geometry.LampBX, 1}}));

  // The device saw the take-back first and the replacement's prepare and add last.
  const std::vector<WaveCall> cycleCalls(Device.Calls.begin() + static_cast<std::ptrdiff_t>(callsBefore),
                                         Device.Calls.end());
  EXPECT_EQ(cycleCalls, (std::vector<WaveCall>{WaveCall::UnprepareHeader, WaveCall::PrepareHeader,
                                               WaveCall::AddBuffer}));
}

TEST_F(MeteringCycleTest, TheLiveCalibrationFieldSetsTheDivisorColourAndCaption) {
  struct Case {
    std::string Text;
    std::int32_t Needle;  // full-scale buffer, peak 32748
    FieldColour Colour;
    std::string Caption;
  };
  // The order counts: the last two cases expect the "-8 dB" that the case "0" left in the field.
  // The captions are the negated calibration less 8, so -20 gives 20 - 8 = 12. Text that is no
  // number reads 130, the same as "0".
  const std::vector<Case> cases{
      {" -12", 234, FieldColour::Normal, "4 dB"},
      {"-20", 255, FieldColour::Normal, "12 dB"},
      {"0", 130, FieldColour::Normal, "-8 dB"},
      // Not a number: red, the caption keeps its last text, and the meter reads with 0 dBFS.
      {"-12 dB", 130, FieldColour::Red, "-8 dB"},
      {"", 130, FieldColour::Red, "-8 dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    Field.FieldText = c.Text;
    Field.Colours.clear();
    Needles = NeedleState{};  // an instant rise from rest shows the new position at once
    Cycle(32767, 32767);
    EXPECT_EQ(Needles.NeedleA, c.Needle);
    EXPECT_EQ(Needles.NeedleB, c.Needle);
    // The cycle sets the normal colour first and red after it when the text does not parse, so a
    // bad text records two colours.
    const std::vector<FieldColour> expected =
        c.Colour == FieldColour::Normal ? std::vector{FieldColour::Normal}
                                        : std::vector{FieldColour::Normal, FieldColour::Red};
    EXPECT_EQ(Field.Colours, expected);
    EXPECT_EQ(Field.Caption, c.Caption);
  }
}

TEST_F(MeteringCycleTest, TheDecimalSeparatorOfTheLocaleReachesParseAndCaption) {
  Separator = ",";
  Field.FieldText = "-12,5";
  Cycle(0, 0);
  // 12.5 - 8 = 4.5, written with the comma; had the parse refused the comma, red would follow in
  // the colours.
  EXPECT_EQ(Field.Caption, "4,5 dB");
  EXPECT_EQ(Field.Colours, std::vector{FieldColour::Normal});
}

TEST_F(MeteringCycleTest, BeforeTheFirstRepaintTheEmptyTableKeepsTheNeedlesAtRest) {
  Table = ScaleTable{};
  // Even a full-scale buffer does not move the needles off position 1 here.
  Cycle(32767, 32767);
  EXPECT_EQ(Needles.NeedleA, 1);
  EXPECT_EQ(Needles.NeedleB, 1);
}

TEST_F(MeteringCycleTest, MSModeAndTheLawAreTakenAsTheyStandForEachBuffer) {
  // A = 1000, B = 0 with the -3 dB law: M = 700, S = 709; quasi-peaks 681 and 690, divisor 13.
  MSMode = true;
  Msix = false;
  Cycle(1000, 0);
  // Integer division picks entry 52 for M (681 / 13) and entry 53 for S (690 / 13). Both
  // quasi-peaks lie 19 below their peaks, as 32748 does below 32767.
  EXPECT_EQ(Needles.NeedleA, Table.Entries[681 / 13]);
  EXPECT_EQ(Needles.NeedleB, Table.Entries[690 / 13]);
}

TEST_F(MeteringCycleTest, ACloseRequestDrainsThreeBuffersWithoutReplacementThenAsksToClose) {
  Cycle(0, 0);
  const int preparesBefore = Device.CountOf(WaveCall::PrepareHeader);
  // Refused for now; Closing is set, so the cycles below queue no replacement.
  EXPECT_FALSE(CaptureCloseQuery(Capture));  // the reset posts all three
  ASSERT_EQ(Events.Pending.size(), 3u);

  for (int drained = 1; drained <= 3; ++drained) {
    const std::size_t clipsBefore = CountOf(Op::SetClipRect);
    RunPosted();
    // The count goes 2, 1, 0; the device is closed and the close requested only in the cycle that
    // reaches 0.
    EXPECT_EQ(Capture.BuffersOut, 3 - drained);
    EXPECT_EQ(CountOf(Op::SetClipRect), clipsBefore + 1) << "each returned buffer is still drawn";
    EXPECT_EQ(CloseRequests, drained == 3 ? 1 : 0);
    EXPECT_EQ(Device.CountOf(WaveCall::Close), drained == 3 ? 1 : 0);
  }
  EXPECT_EQ(Device.CountOf(WaveCall::PrepareHeader), preparesBefore);
  EXPECT_EQ(Device.HeldAtClose, 0);
  EXPECT_EQ(Capture.WaveHandle, nullptr);
  EXPECT_TRUE(CaptureCloseQuery(Capture));  // the request the cycle made is granted
}

TEST_F(MeteringCycleTest, AFailedTakeBackEndsTheCycleBeforeAnythingIsDrawnOrQueued) {
  Device.Fail(WaveCall::UnprepareHeader, 5);
  ASSERT_TRUE(Device.ReturnNext());
  auto buffer = Events.Next();
  MeteringContext context = Context();
  try {
    MMWimData(context, std::move(buffer));
    FAIL() << "the failed take-back was not reported";
  } catch (const ShownError& error) {
    EXPECT_EQ(error.Text, "In-UnPrepare error");
  }
  EXPECT_TRUE(Canvas.Log.empty());
  EXPECT_TRUE(Field.Colours.empty());
  // Just the three prepares of the open: the error left the cycle before it could queue a
  // replacement.
  EXPECT_EQ(Device.CountOf(WaveCall::PrepareHeader), 3);
}

TEST_F(MeteringCycleTest, AFailedReplacementIsReportedAfterTheNeedlesAreDrawn) {
  struct Case {
    WaveCall Call;
    std::string Text;
  };
  for (const Case& c : {Case{WaveCall::PrepareHeader, "In Prepare error 2"},
                        Case{WaveCall::AddBuffer, "Add buffer error 2"}}) {
    SCOPED_TRACE(c.Text);
    // Each case opens a device and capture of its own, so that the occurrence is counted from 1
    // again and no earlier failure carries over.
    ScriptedWaveInput device;
    ThrowingErrorReporter errors;
    DeliveryQueue events;
    CaptureState capture;
    OpenCapture(capture, device, events.Function(), errors);
    device.Fail(c.Call, 7, 4);  // the first replacement after the three of the open
    ASSERT_TRUE(device.ReturnNext());
    // The canvas is the fixture's and shared by both cases; without clearing it, the second could
    // pass on the drawing of the first.
    Canvas.Log.clear();
    MeteringContext context{capture, errors, Field,   Canvas, Geometry,  Table, Needles,
                            Tips,    Hold,   Request, MSMode, Msix,      Separator};
    try {
      MMWimData(context, events.Next());
      FAIL() << "the failed replacement was not reported";
    } catch (const ShownError& error) {
      EXPECT_EQ(error.Text, c.Text);
    }
    ASSERT_FALSE(Canvas.Log.empty());
    // ClearClip ends the needle drawing, so finding it last shows that the drawing was complete
    // before the error was thrown.
    EXPECT_EQ(Canvas.Log.back().Kind, Op::ClearClip);
    EXPECT_EQ(errors.Texts.size(), 1u);
  }
}

}  // namespace
}  // namespace ppm
