#pragma once
// The over-level lamps: lit when a dial's loudest evaluated frame of the buffer exceeds 27520,
// held through one counter that both lamps share.

#include <cstdint>

namespace ppm {

enum class LampAction { Lit, Dark, Unchanged };

struct LampActions {
  LampAction Left = LampAction::Unchanged;
  LampAction Right = LampAction::Unchanged;
};

// The hold counter both lamps share, in buffers; 0-30.
struct HoldCount {
  std::int32_t Value = 0;
};

// loudestA, loudestB: each dial's largest magnitude among the buffer's evaluated frames.
LampActions UpdateOverIndicator(HoldCount& hold, std::int32_t loudestA, std::int32_t loudestB);

}  // namespace ppm
