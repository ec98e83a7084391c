#include "core/DialMatrix.h"

#include <cstddef>

namespace ppm {

namespace {

template <typename Law>
void Matrix(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
            std::span<std::int32_t> left, std::span<std::int32_t> right) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    const DialSignals signals = Law::SignedOf(StereoFrame{a[k], b[k]});
    left[k] = signals.Left;
    right[k] = signals.Right;
  }
}

// The -3 dB law over a block of 16-bit samples, in floats, which the compiler runs four or eight
// frames at a time where the integer division by 141 runs one (no vector instruction divides
// integers). Exact, frame for frame, to MidSideMinus3::SignedOf: a float quotient truncates to
// the integer quotient when its rounding error is smaller than the distance from the exact
// quotient to the next integer toward zero. Both divisions are of integers no larger than
// 2^23 in magnitude (A + B within +-65 536, (A - B) x 100 within +-6 553 500), exact as floats;
// a float division is correctly rounded, so an exact quotient (a multiple of 141) comes out
// exact, and any other lies at least 1/141 (0.0071) from every integer, while its rounding
// error is at most half a unit in the last place: 2^-16 below |M| / 100 = 466, 2^-9 below
// |S| = 46 479. M's step times 100 is an exact float too. The test sweeps every sum and every
// difference of two 16-bit samples.
void MatrixMinus3(std::span<const std::int32_t> a, std::span<const std::int32_t> b,
                  std::span<std::int32_t> left, std::span<std::int32_t> right) {
  const std::int32_t* pa = a.data();
  const std::int32_t* pb = b.data();
  std::int32_t* pl = left.data();
  std::int32_t* pr = right.data();
  for (std::size_t k = 0; k < a.size(); ++k) {
    const auto sum = static_cast<float>(pa[k] + pb[k]);
    const auto difference = static_cast<float>((pa[k] - pb[k]) * 100);
    pl[k] = static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(sum / 141.0F)) *
                                      100.0F);
    pr[k] = static_cast<std::int32_t>(difference / 141.0F);
  }
}

}  // namespace

std::span<const std::int32_t> DialBlock::Left() const {
  if (Shown == DialMode::AB) return Source->Channel(0);
  return std::span<const std::int32_t>(Mid).first(static_cast<std::size_t>(FrameCount));
}

std::span<const std::int32_t> DialBlock::Right() const {
  if (Shown == DialMode::AB) return Source->Channel(1);
  return std::span<const std::int32_t>(Side).first(static_cast<std::size_t>(FrameCount));
}

void MatrixDials(const FrameBlock& block, DialMode mode, DialBlock& dials) {
  dials.Shown = mode;
  dials.FrameCount = block.Frames();
  dials.Source = &block;
  // A and B are the dials' signals as they stand: nothing to compute.
  if (mode == DialMode::AB) return;
  const std::span<const std::int32_t> a = block.Channel(0);
  const std::span<const std::int32_t> b = block.Channel(1);
  // A block holds 16-bit samples (FrameBlock.h), the range the -3 dB law's float form is exact in.
  if (mode == DialMode::MSMinus3) {
    MatrixMinus3(a, b, dials.Mid, dials.Side);
    return;
  }
  WithDialLaw(mode, [&](auto law) { Matrix<decltype(law)>(a, b, dials.Mid, dials.Side); });
}

DialBlock MatrixDials(const FrameBlock& block, DialMode mode) {
  DialBlock dials;
  MatrixDials(block, mode, dials);
  return dials;
}

}  // namespace ppm
