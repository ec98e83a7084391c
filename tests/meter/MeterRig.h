#pragma once
// One running meter at the design size between the scripted device, the recording canvas and a
// plain calibration field, with the capture open: the metering cycle's tests drive it buffer by
// buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "meter/RunningMeter.h"
#include "tests/support/ColourFigures.h"
#include "tests/support/FrameEncoder.h"
#include "tests/support/RecordingCanvas.h"
#include "tests/support/ScriptedWaveInput.h"

namespace ppm::test {

// The dialog's calibration field as a plain struct.
struct FakeField final : CalibrationField {
  std::string Text() const override { return FieldText; }
  void SetColour(FieldColour colour) override { Colours.push_back(colour); }
  void SetHeadroomCaption(const std::string& caption) override { Caption = caption; }

  std::string FieldText = " -12";
  std::vector<FieldColour> Colours;  // every colour set, in order
  std::string Caption;
};

// One running meter at the design size with its doubles, the capture open and, unless told
// otherwise, the face painted (which builds the scale table).
struct MeterRig {
  explicit MeterRig(bool paintFace = true) {
    Meter.Scale(DesignWidth);
    Meter.AttachCalibrationField(Field);
    Meter.OpenCapture(Events.Function());
    if (paintFace) Meter.PaintFace(DesignWidth, 210);
    Canvas.Log.clear();
  }

  // The device returns its oldest buffer filled with constant samples, and the cycle runs on it.
  void Cycle(std::int16_t a, std::int16_t b) { Cycle(ConstantBlock(a, b)); }
  // The same with the given samples.
  void Cycle(const std::array<std::byte, BufferBytes>& block) {
    ASSERT_TRUE(Device.ReturnNext(block));
    RunPosted();
  }

  void RunPosted() {
    auto buffer = Events.Next();
    ASSERT_NE(buffer, nullptr);
    Meter.RunMeteringCycle(std::move(buffer));
  }

  std::size_t CountOf(Op kind) const {
    return static_cast<std::size_t>(std::count_if(
        Canvas.Log.begin(), Canvas.Log.end(), [kind](const auto& op) { return op.Kind == kind; }));
  }

  // The lamps drawn since the log was last cleared: left edge and whether lit, in order.
  std::vector<std::pair<std::int32_t, bool>> LampsDrawn() const {
    std::vector<std::pair<std::int32_t, bool>> lamps;
    for (const auto& op : Canvas.Log) {
      if (op.Kind != Op::Ellipse) continue;
      EXPECT_TRUE(op.Before.BrushColour == LampRed || op.Before.BrushColour == LampDarkRed);
      lamps.emplace_back(op.Args[0], op.Before.BrushColour == LampRed);
    }
    return lamps;
  }

  ScriptedWaveInput Device;
  ThrowingErrorReporter Errors;
  DeliveryQueue Events;
  FakeField Field;
  RecordingCanvas Canvas;
  int CloseRequests = 0;
  RunningMeter Meter{Device, Canvas, Errors, [this] { ++CloseRequests; }};
};

}  // namespace ppm::test
