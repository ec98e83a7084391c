#include "display/GoniometerPicture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <numbers>

#include "display/Colours.h"

namespace ppm {

namespace {

// 20 log10(2): the dB in one doubling of a level.
constexpr double DbPerOctave = 6.020599913279624;
// log2 of digital full scale, 32768.
constexpr float FullScaleOctaves = 15.0F;

// log2 of a whole level (above 0): the octave from its highest bit, the fraction from a table of
// its next 8 bits, within 0.003 of an octave (0.02 dB), without a logarithm per sample.
float Log2Of(std::uint64_t level) {
  static const std::array<float, 256> fraction = [] {
    std::array<float, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
      table[i] = static_cast<float>(std::log2((256.0 + static_cast<double>(i) + 0.5) / 256.0));
    }
    return table;
  }();
  const auto bits = static_cast<int>(std::bit_width(level));  // level in [2^(bits - 1), 2^bits)
  const std::uint64_t top = bits > 9 ? level >> (bits - 9) : level << (9 - bits);  // 256 to 511
  return static_cast<float>(bits - 1) + fraction[static_cast<std::size_t>(top - 256)];
}

// The backdrop is kept as one grey level a pixel: a quarter of the bytes a composition reads.
constexpr bool IsGrey(Colour colour) {
  return (colour & 0xFFu) == ((colour >> 8) & 0xFFu) && (colour & 0xFFu) == ((colour >> 16) & 0xFFu);
}
static_assert(IsGrey(GoniometerFieldColour) && IsGrey(GoniometerAxisColour) &&
                  IsGrey(GoniometerReferenceColour) && IsGrey(GoniometerClipColour),
              "the goniometer's face, axes and rings are greys");
constexpr std::uint8_t GreyOf(Colour colour) { return static_cast<std::uint8_t>(colour & 0xFFu); }

}  // namespace

PictureBox PictureBox::Around(const PictureBox& other) const {
  if (other.Empty()) return *this;
  if (Empty()) return other;
  return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
          std::max(Bottom, other.Bottom)};
}

void GoniometerPicture::Resize(std::int32_t sidePx, std::int32_t lineWidthPx) {
  SidePx = sidePx % 2 == 0 ? sidePx - 1 : sidePx;
  if (SidePx < 5) SidePx = 0;
  LineWidthPx = std::max(1, lineWidthPx);
  const auto pixels = static_cast<std::size_t>(SidePx) * static_cast<std::size_t>(SidePx);
  Intensity.assign(pixels, 0);
  Backdrop.assign(pixels, 0);
  Out.assign(pixels, 0);
  if (SidePx == 0) {
    Intensity.shrink_to_fit();
    Backdrop.shrink_to_fit();
    Out.shrink_to_fit();
  }
  Lit = {};
  Shown = {};
  CentrePx = SidePx / 2;
  // A dot at the ring keeps within the square; so does the ring, half its width either side.
  ClipRadiusPx = std::max(0, CentrePx - LineWidthPx);
  const double calibration = CalibrationDb;
  CalibrationDb = std::nan("");
  SetCalibration(calibration);
}

bool GoniometerPicture::SetCalibration(double calibrationDb) {
  if (!std::isfinite(calibrationDb)) calibrationDb = 0.0;
  if (calibrationDb == CalibrationDb) return false;
  CalibrationDb = calibrationDb;
  CentreDb = std::clamp(calibrationDb - CentreBelowCalibrationDb, DeepestCentreDbfs,
                        HighestCentreDbfs);
  PxPerOctave = static_cast<float>(ClipRadiusPx * DbPerOctave / -CentreDb);
  DrawBackdrop();
  return true;
}

double GoniometerPicture::ReferenceRadius() const {
  return ClipRadiusPx * (CalibrationDb - CentreDb) / -CentreDb;
}

void GoniometerPicture::DrawBackdrop() {
  const std::uint8_t field = GreyOf(GoniometerFieldColour);
  const std::uint8_t axis = GreyOf(GoniometerAxisColour);
  const std::uint8_t reference = GreyOf(GoniometerReferenceColour);
  const std::uint8_t clip = GreyOf(GoniometerClipColour);
  // A pixel is on a line or ring where its centre lies within half a line's width of it.
  const double half = 0.5 * LineWidthPx;
  const double referenceRadius = ReferenceRadius();
  for (std::int32_t y = 0; y < SidePx; ++y) {
    const double up = CentrePx - y;
    for (std::int32_t x = 0; x < SidePx; ++x) {
      const double right = x - CentrePx;
      const double distance = std::hypot(right, up);
      std::uint8_t pixel = field;
      if (std::abs(distance - ClipRadiusPx) < half) {
        pixel = clip;
      } else if (distance < ClipRadiusPx) {
        const bool onAxis = std::abs(right) < half || std::abs(up) < half ||
                            std::abs(right - up) < half * std::numbers::sqrt2 ||
                            std::abs(right + up) < half * std::numbers::sqrt2;
        if (referenceRadius > 0.0 && std::abs(distance - referenceRadius) < half) {
          pixel = reference;
        } else if (onAxis) {
          pixel = axis;
        }
      }
      Backdrop[static_cast<std::size_t>(y) * static_cast<std::size_t>(SidePx) +
               static_cast<std::size_t>(x)] = pixel;
    }
  }
}

void GoniometerPicture::Plot(const FrameBlock& block) {
  if (SidePx == 0 || block.Channels() < 1) return;
  const std::span<const std::int32_t> a = block.Channel(0);
  const std::span<const std::int32_t> b = block.Channels() > 1 ? block.Channel(1) : a;
  const auto clip = static_cast<float>(ClipRadiusPx);
  // The centre pixel's middle: a dot's column and row are its offsets from it, rounded; a wider
  // dot reaches as far on either side of that pixel, the extra one to the right and below.
  const float middle = static_cast<float>(CentrePx) + 0.5F;
  const std::int32_t before = (LineWidthPx - 1) / 2;
  const auto side = static_cast<std::size_t>(SidePx);
  std::uint8_t* const pixels = Intensity.data();
  // Around the dots lit, the box so far included; empty while left passes right.
  std::int32_t left = Lit.Empty() ? SidePx : Lit.Left;
  std::int32_t top = Lit.Empty() ? SidePx : Lit.Top;
  std::int32_t right = Lit.Empty() ? 0 : Lit.Right;
  std::int32_t bottom = Lit.Empty() ? 0 : Lit.Bottom;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const std::int64_t sampleA = a[k];
    const std::int64_t sampleB = b[k];
    const auto louder =
        static_cast<std::uint64_t>(std::max(std::llabs(sampleA), std::llabs(sampleB)));
    if (louder == 0) continue;
    const float radius = std::min(clip, clip + PxPerOctave * (Log2Of(louder) - FullScaleOctaves));
    if (radius < 0.0F) continue;
    // Turned 45 degrees: M = A + B upwards, S = B - A to the right, both scaled alike.
    const auto mid = static_cast<float>(sampleA + sampleB);
    const auto across = static_cast<float>(sampleB - sampleA);
    const float scale = radius / std::sqrt(mid * mid + across * across);
    // The offsets are at most the clip radius, a line's width inside the square: both sums stay
    // positive, and every dot inside.
    const auto x = static_cast<std::int32_t>(middle + scale * across) - before;
    const auto y = static_cast<std::int32_t>(middle - scale * mid) - before;
    std::uint8_t* const dot =
        pixels + static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x);
    if (LineWidthPx == 1) {
      *dot = 255;
    } else {
      for (std::int32_t row = 0; row < LineWidthPx; ++row) {
        std::fill_n(dot + static_cast<std::size_t>(row) * side, LineWidthPx, std::uint8_t{255});
      }
    }
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x + LineWidthPx);
    bottom = std::max(bottom, y + LineWidthPx);
  }
  if (left < right) Lit = {left, top, right, bottom};
}

void GoniometerPicture::Fade(double seconds) {
  if (Lit.Empty() || !(seconds > 0.0)) return;
  const long kept = std::lround(256.0 * std::exp2(-seconds / HalfLifeSeconds));
  const auto factor = static_cast<std::uint32_t>(std::clamp(kept, 0L, 255L));
  // Around the dots still lit after the fade.
  std::int32_t left = Lit.Right;
  std::int32_t right = Lit.Left;
  std::int32_t top = Lit.Bottom;
  std::int32_t bottom = Lit.Top;
  const auto width = static_cast<std::size_t>(Lit.Width());
  for (std::int32_t y = Lit.Top; y < Lit.Bottom; ++y) {
    std::uint8_t* const row = Intensity.data() +
                              static_cast<std::size_t>(y) * static_cast<std::size_t>(SidePx) +
                              static_cast<std::size_t>(Lit.Left);
    // Without a branch a pixel, so that the row is faded many pixels at a time.
    std::uint32_t any = 0;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t dimmer = (row[x] * factor) >> 8;
      const std::uint32_t faded = dimmer < FadedOut ? 0u : dimmer;
      row[x] = static_cast<std::uint8_t>(faded);
      any |= faded;
    }
    if (any == 0) continue;
    std::size_t first = 0;
    while (row[first] == 0) ++first;
    std::size_t last = width - 1;
    while (row[last] == 0) --last;
    left = std::min(left, Lit.Left + static_cast<std::int32_t>(first));
    right = std::max(right, Lit.Left + static_cast<std::int32_t>(last) + 1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  Lit = left < right ? PictureBox{left, top, right, bottom} : PictureBox{};
}

void GoniometerPicture::Clear() {
  std::fill(Intensity.begin(), Intensity.end(), std::uint8_t{0});
  Lit = {};
}

std::span<const std::uint32_t> GoniometerPicture::Compose(const PictureBox& box) {
  if (box.Empty() || box.Left < 0 || box.Top < 0 || box.Right > SidePx || box.Bottom > SidePx) {
    return {};
  }
  // Each channel on its own, without a branch or a table: the compiler composes many pixels at a
  // time.
  const std::uint32_t dot = RgbPixel(GoniometerDotColour);
  const std::uint32_t dotRed = dot >> 16;
  const std::uint32_t dotGreen = (dot >> 8) & 0xFFu;
  const std::uint32_t dotBlue = dot & 0xFFu;
  const auto width = static_cast<std::size_t>(box.Width());
  std::uint32_t* out = Out.data();
  for (std::int32_t y = box.Top; y < box.Bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(SidePx) +
                            static_cast<std::size_t>(box.Left);
    const std::uint8_t* const intensity = Intensity.data() + row;
    const std::uint8_t* const backdrop = Backdrop.data() + row;
    for (std::size_t x = 0; x < width; ++x) {
      // The dot's colour at intensity / 256 of it (all of it at 255, none at 0), or the
      // backdrop's grey where that is brighter.
      const std::uint32_t shade = intensity[x] + 1u;
      const std::uint32_t grey = backdrop[x];
      out[x] = (std::max(grey, (dotRed * shade) >> 8) << 16) |
               (std::max(grey, (dotGreen * shade) >> 8) << 8) | std::max(grey, (dotBlue * shade) >> 8);
    }
    out += width;
  }
  Shown = Lit;
  return std::span<const std::uint32_t>(Out.data(), width * static_cast<std::size_t>(box.Height()));
}

}  // namespace ppm
