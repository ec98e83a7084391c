#pragma once
// What the two dials show: channels A and B, or M (from the sum) and S (from the difference)
// under one of the two M-S laws.

namespace ppm {

enum class DialMode {
  AB,        // left dial A, right dial B
  MSMinus6,  // M = (A + B) / 2, S = (A - B) / 2
  MSMinus3,  // M = (A + B) / 1.41, S = (A - B) / 1.41
};

// The window's M-S switch and the stored law, as the dials use them. msMode: the M-S button is
// down; msix: the -6 dB law is chosen (else the -3 dB law).
constexpr DialMode DialModeOf(bool msMode, bool msix) {
  if (!msMode) return DialMode::AB;
  return msix ? DialMode::MSMinus6 : DialMode::MSMinus3;
}

}  // namespace ppm
