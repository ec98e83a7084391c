#include "core/OverIndicator.h"

namespace ppm {

namespace {

// About 1.5 dB below digital full scale.
constexpr std::int32_t OverLevelMagnitude = 27520;
// Buffers of 12.5 ms; shared by both lamps, so it runs down by 2 per quiet buffer.
constexpr std::int32_t HoldBuffers = 30;

LampAction StepLamp(HoldCount& hold, std::int32_t loudest) {
  if (loudest > OverLevelMagnitude) {
    hold.Value = HoldBuffers;
    return LampAction::Lit;
  }
  if (hold.Value > 0) --hold.Value;
  return hold.Value < 1 ? LampAction::Dark : LampAction::Unchanged;
}

}  // namespace

LampActions UpdateOverIndicator(HoldCount& hold, std::int32_t loudestA, std::int32_t loudestB) {
  // The right lamp sees the count the left lamp's step has just left.
  LampActions actions;
  actions.Left = StepLamp(hold, loudestA);
  actions.Right = StepLamp(hold, loudestB);
  return actions;
}

}  // namespace ppm
