/*
 * Runs the capture engine against a scripted device that logs its calls, holds the queued buffers
 * and fails on request. OpenCapture ties the fixture's state, device, event queue and error
 * reporter together, so a test opens first, then has the device return a buffer, which lands in
 * Events, and runs a cycle that takes it from there. BuffersOut is followed through the open,
 * steady running, the drain after a close request and failing calls. A reported error arrives as a
 * thrown ShownError, which ends the step at the failing call.
 */
#include "capture/CaptureEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScriptedWaveInput.h"

namespace ppm {
namespace {

using test::DeliveryQueue;
using test::ScriptedWaveInput;
using test::ShownError;
using test::ThrowingErrorReporter;
using test::WaveCall;

using enum WaveCall;

class CaptureEngineTest : public ::testing::Test {
 protected:
  // Left to each test instead of SetUp, because some arm a failure or dirty the state before the
  // open.
  void OpenDevice() { OpenCapture(State, Device, Events.Function(), Errors); }

  // What the metering cycle asks of the engine for one posted buffer: take it back, release it,
  // re-queue unless closing, and close the window once the device is drained. Answers whether the
  // cycle's own close request was granted (false when it made none).
  bool RunCycle() {
    std::unique_ptr<CaptureBuffer> buffer = Events.Next();
    // ASSERT_NE returns without a value, which a function answering bool cannot do; the
    // expectation and the early return take its place.
    EXPECT_NE(buffer, nullptr) << "a cycle ran without a posted buffer";
    if (buffer == nullptr) return false;
    TakeBackBuffer(State, *buffer, Errors);
    ReleaseBuffer(std::move(buffer));
    if (!State.Closing) QueueBuffer(State, Errors, CyclePrepareFailureText, CycleAddFailureText);
    // The order matters: CaptureCloseQuery is reached only once CloseIfDrained answers true, since
    // a query during the drain would reset the device again.
    return CloseIfDrained(State) && CaptureCloseQuery(State);
  }

  // The device fills its oldest buffer, and the window handles the posted event.
  bool DeviceReturnsAndCycleRuns() {
    EXPECT_TRUE(Device.ReturnNext());
    return RunCycle();
  }

  // Declared before State, whose WaveHandle points to it after the open: members are destroyed in
  // reverse order, so the device outlives the state.
  ScriptedWaveInput Device;
  ThrowingErrorReporter Errors;
  DeliveryQueue Events;
  CaptureState State;
};

TEST_F(CaptureEngineTest, OpenQueriesOpensQueuesThreeAndStartsInThatOrder) {
  State.Closing = true;  // left over from nowhere: the open must clear both flags
  State.CloseAllowed = true;
  OpenDevice();

  // Nine calls: query, open, three pairs of prepare and add, then start, so all three buffers are
  // queued before recording begins.
  EXPECT_EQ(Device.Calls, (std::vector<WaveCall>{QueryFormat, Open, PrepareHeader, AddBuffer,
                                                 PrepareHeader, AddBuffer, PrepareHeader, AddBuffer,
                                                 Start}));
  EXPECT_EQ(State.WaveHandle, &Device);
  EXPECT_EQ(State.BuffersOut, 3);
  EXPECT_EQ(Device.Held.size(), 3u);
  EXPECT_FALSE(State.Closing);
  EXPECT_FALSE(State.CloseAllowed);
}

TEST_F(CaptureEngineTest, OneFormatServesQueryAndOpen) {
  OpenDevice();
  for (const CaptureFormat& format : {Device.QueriedFormat, Device.OpenedFormat}) {
    EXPECT_EQ(format.wFormatTag, 1);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 48000u);
    // Two channels of 16 bits make a 4-byte frame, and 48000 frames of 4 bytes make 192000 bytes a
    // second.
    EXPECT_EQ(format.nAvgBytesPerSec, 192000u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
  }
}

TEST_F(CaptureEngineTest, EveryQueuedHeaderDescribesItsOwnFreshBlock) {
  OpenDevice();
  ASSERT_EQ(Device.HeadersAtPrepare.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const WaveHeader& header = Device.HeadersAtPrepare[i];
    EXPECT_NE(header.lpData, nullptr);
    EXPECT_EQ(header.lpData, Device.BlocksAtPrepare[i]);
    // 2400 bytes are 600 frames of 4 bytes, 12.5 ms at 48000 frames a second.
    EXPECT_EQ(header.dwBufferLength, 2400u);
    EXPECT_EQ(header.dwBytesRecorded, 0u);
    EXPECT_EQ(header.dwUser, 0u);
    EXPECT_EQ(header.dwFlags, 0u);
    EXPECT_EQ(header.dwLoops, 0u);
  }
  // All three pairs are compared, because inequality of neighbours would still let the first and
  // third block be the same.
  EXPECT_NE(Device.BlocksAtPrepare[0], Device.BlocksAtPrepare[1]);
  EXPECT_NE(Device.BlocksAtPrepare[1], Device.BlocksAtPrepare[2]);
  EXPECT_NE(Device.BlocksAtPrepare[0], Device.BlocksAtPrepare[2]);
}

// Only "bad format" stops the start; a missing or busy device answers something else and is left
// to the open.
class FormatQueryAnswerTest : public CaptureEngineTest,
                              public ::testing::WithParamInterface<WaveResult> {};

TEST_P(FormatQueryAnswerTest, AnythingButBadFormatIsIgnored) {
  Device.Fail(QueryFormat, GetParam());
  OpenDevice();
  EXPECT_TRUE(Errors.Texts.empty());
  EXPECT_EQ(Device.Calls.back(), Start);
  EXPECT_EQ(State.BuffersOut, 3);
}

// 32 is left out: it is the bad format answer, which FailureCases expects to stop the open.
INSTANTIATE_TEST_SUITE_P(CaptureEngine, FormatQueryAnswerTest,
                         ::testing::Values(1u, 2u, 4u, 6u, 11u, 31u, 33u));

TEST_F(CaptureEngineTest, BuffersOutIsThreeBetweenCyclesAndTwoWithinOne) {
  OpenDevice();
  // The steps of RunCycle are written out here so that the count can be read between the take-back
  // and the replacement.
  for (int cycle = 0; cycle < 10; ++cycle) {
    ASSERT_TRUE(Device.ReturnNext());
    std::unique_ptr<CaptureBuffer> buffer = Events.Next();
    TakeBackBuffer(State, *buffer, Errors);
    EXPECT_EQ(State.BuffersOut, 2);
    ReleaseBuffer(std::move(buffer));
    QueueBuffer(State, Errors, CyclePrepareFailureText, CycleAddFailureText);
    EXPECT_FALSE(CloseIfDrained(State));
    EXPECT_EQ(State.BuffersOut, 3);
    EXPECT_EQ(Device.Held.size(), 3u);
  }
  EXPECT_EQ(Device.CountOf(UnprepareHeader), 10);
  // Three adds from the open and one replacement in each of the ten cycles.
  EXPECT_EQ(Device.CountOf(AddBuffer), 13);
  EXPECT_EQ(Device.CountOf(Close), 0);
}

TEST_F(CaptureEngineTest, CloseRequestWhileRunningDrainsThreeBuffersThenIsGranted) {
  OpenDevice();
  EXPECT_FALSE(DeviceReturnsAndCycleRuns());

  // The first request is refused but resets the device, which posts all three held buffers at
  // once; Closing then keeps the cycles from queueing replacements.
  EXPECT_FALSE(CaptureCloseQuery(State));
  EXPECT_EQ(Device.Calls.back(), Reset);
  EXPECT_TRUE(State.Closing);
  ASSERT_EQ(Events.Pending.size(), 3u);
  const int addsBeforeDrain = Device.CountOf(AddBuffer);

  EXPECT_FALSE(RunCycle());
  EXPECT_FALSE(RunCycle());
  EXPECT_EQ(Device.CountOf(Close), 0) << "closed before the last buffer was back";
  // Three buffers less two cycles leaves one out, so the device has to stay open until the third
  // cycle.
  EXPECT_EQ(State.BuffersOut, 1);
  EXPECT_TRUE(RunCycle()) << "the cycle's own close request after the drain";

  EXPECT_EQ(Device.CountOf(AddBuffer), addsBeforeDrain) << "a drained buffer was replaced";
  EXPECT_EQ(Device.CountOf(Close), 1);
  EXPECT_EQ(Device.HeldAtClose, 0);
  EXPECT_EQ(Device.CountOf(Reset), 1) << "the granted request must not reset a closed device";
  EXPECT_EQ(State.WaveHandle, nullptr);
  EXPECT_EQ(State.BuffersOut, 0);
  EXPECT_TRUE(State.CloseAllowed);
  EXPECT_TRUE(Events.Pending.empty());
}

TEST_F(CaptureEngineTest, SecondCloseRequestDuringTheDrainResetsAgainAndIsRefused) {
  OpenDevice();
  EXPECT_FALSE(CaptureCloseQuery(State));
  EXPECT_FALSE(RunCycle());

  // One buffer is already back and two are still pending, so this request also comes too early: it
  // resets once more and is refused.
  EXPECT_FALSE(CaptureCloseQuery(State));
  EXPECT_EQ(Device.CountOf(Reset), 2);
  EXPECT_TRUE(State.Closing);

  // The second reset posted nothing further: two cycles are enough to take BuffersOut from 2 to 0.
  EXPECT_FALSE(RunCycle());
  EXPECT_TRUE(RunCycle());
  EXPECT_EQ(Device.CountOf(Close), 1);
  EXPECT_EQ(Device.CountOf(AddBuffer), 3);
  EXPECT_TRUE(State.CloseAllowed);
}

TEST_F(CaptureEngineTest, CloseRequestAfterTheDrainTouchesNoDeviceAndIsGranted) {
  OpenDevice();
  CaptureCloseQuery(State);
  while (!Events.Pending.empty()) RunCycle();
  const std::size_t callsAfterDrain = Device.Calls.size();

  EXPECT_TRUE(CaptureCloseQuery(State));
  EXPECT_EQ(Device.Calls.size(), callsAfterDrain);
}

struct FailureCase {
  const char* Name;
  WaveCall Call;
  int Occurrence;  // which call of that operation fails, counted from the open
  WaveResult Code;
  bool DuringCycle;  // the failing call comes in the first metering cycle, not in the open
  const char* Text;
  int BuffersOut;  // after the failure: exactly the buffers the device holds
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FailureCase; a failing case is then printed by name.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.Name; }

// The open makes three prepares and three adds, so occurrence 4 of either is the first cycle's
// replacement. BuffersOut follows from how far the run got: a failing second prepare leaves the
// one buffer already added, and a failing unprepare leaves 2, because the returned buffer no
// longer counts as out.
const FailureCase FailureCases[] = {
    {"QueryBadFormat", QueryFormat, 1, 32,
     false, "WaveInOpen Error. Your soundcard may not be suitable for this program or there may be a hardware problem.", 0},
    {"OpenFails", Open, 1, 4, false,
     "WaveInOpen Error. Soundcard input channel may be in use by another program.", 0},
    {"FirstStartupPrepareFails", PrepareHeader, 1, 11, false, "InPrepare error", 0},
    {"SecondStartupPrepareFails", PrepareHeader, 2, 1, false, "InPrepare error", 1},
    {"ThirdStartupAddFails", AddBuffer, 3, 1, false, "Add buffer error", 2},
    {"StartFails", Start, 1, 6, false, "Start error", 3},
    {"UnprepareFails", UnprepareHeader, 1, 33, true, "In-UnPrepare error", 2},
    {"CyclePrepareFails", PrepareHeader, 4, 1, true, "In Prepare error 2", 2},
    {"CycleAddFails", AddBuffer, 4, 1, true, "Add buffer error 2", 2},
};

class CaptureFailureTest : public CaptureEngineTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CaptureFailureTest, ReportsItsTextAndNothingRunsAfterTheFailingCall) {
  const FailureCase& c = GetParam();
  Device.Fail(c.Call, c.Code, c.Occurrence);
  try {
    OpenDevice();
    // Reached only when the open did not throw, which is right just for the cases that fail in the
    // cycle. A failed assertion returns from the test and does not land in the catch below.
    ASSERT_TRUE(c.DuringCycle) << "the open went through";
    DeviceReturnsAndCycleRuns();
    FAIL() << "the cycle went through";
  } catch (const ShownError& error) {
    EXPECT_EQ(error.Text, c.Text);
  }
  EXPECT_EQ(Errors.Texts.size(), 1u);
  EXPECT_EQ(Device.Calls.back(), c.Call);
  // An equal count means that the failing call was not tried a second time.
  EXPECT_EQ(Device.CountOf(c.Call), c.Occurrence);
  EXPECT_EQ(State.BuffersOut, c.BuffersOut);
  EXPECT_EQ(State.BuffersOut, static_cast<int>(Device.Held.size()));
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(CaptureEngine, CaptureFailureTest, ::testing::ValuesIn(FailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm
