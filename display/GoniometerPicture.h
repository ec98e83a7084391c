#pragma once
// The goniometer's picture: a square of device pixels showing every pair of samples (A, B) of
// the recorded channels as a dot, turned 45 degrees: mono (A = B) stands upright, antiphase
// (A = -B) lies level, A alone on the diagonal rising to the upper left and B alone on the one
// rising to the upper right, where a stereo pair's L and R stand when A is the left channel.
//
// The scale is radial: a dot keeps the pair's direction, and its distance from the centre is the
// level of the louder of the two samples, linear in dB, from the centre (24 dB below the
// calibration level) to the clip ring at digital full scale, a line's width inside the square's
// edge. The calibration level is a sine's peak (the classic quasi-peak is a buffer's largest
// sample, and the other ballistics read a steady sine as it does), so a sine at the calibration
// level, on either channel or both, reaches the reference ring with its peaks, and a sample at
// full scale on either channel the clip ring. The centre is held between 96 dB below full scale
// (the 16-bit samples' depth) and 24 dB below it: above full scale the calibration's ring would
// stand beyond the clip ring, and is not drawn. Pairs below the centre's level light nothing.
//
// New dots are lit at full brightness and fade with recorded time, halving every
// HalfLifeSeconds: a small phosphor image of intensities, sized once, which allocates nothing
// while it plots, fades and composes. Under the dots: the faint axes (M upright, S level, the A
// and B diagonals) and the two rings. Everything here runs on the GUI thread.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/FrameBlock.h"

namespace ppm {

// A rectangle of the picture's pixels, right and bottom edges excluded.
struct PictureBox {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  std::int32_t Width() const { return Right - Left; }
  std::int32_t Height() const { return Bottom - Top; }
  // The box around both; an empty one adds nothing.
  PictureBox Around(const PictureBox& other) const;
  friend bool operator==(const PictureBox&, const PictureBox&) = default;
};

class GoniometerPicture {
 public:
  // Where the centre stands against the calibration level, and the bounds it is held within,
  // dBFS.
  static constexpr double CentreBelowCalibrationDb = 24.0;
  static constexpr double DeepestCentreDbfs = -96.0;
  static constexpr double HighestCentreDbfs = -24.0;
  // How fast a dot fades: half as bright every this many seconds of recorded sound; below
  // FadedOut of full brightness (255) it is dark.
  static constexpr double HalfLifeSeconds = 0.04;
  static constexpr std::uint8_t FadedOut = 12;

  // A square sidePx pixels across, one less where that is even (so that the centre is a pixel),
  // none below 5; dots, axes and rings lineWidthPx wide (at least 1); every dot dark. Allocates.
  void Resize(std::int32_t sidePx, std::int32_t lineWidthPx);
  std::int32_t Side() const { return SidePx; }
  // The scale for a calibration level, dBFS (anything but a number counts as 0 dBFS): answers
  // whether the reference ring moved, so that the whole picture wants drawing.
  bool SetCalibration(double calibrationDb);
  double CentreDbfs() const { return CentreDb; }
  // Pixels from the centre pixel to the clip ring and to the calibration level's ring.
  double ClipRadius() const { return ClipRadiusPx; }
  double ReferenceRadius() const;

  // Every pair of the block lights its dot at full brightness; a block of one channel is mono.
  void Plot(const FrameBlock& block);
  // Every dot as much dimmer as `seconds` of fading make it.
  void Fade(double seconds);
  // Every dot dark.
  void Clear();

  // The pixels that differ from the picture last composed: the dots lit now, and those shown
  // then. Empty once everything shown has faded and been drawn dark.
  PictureBox Changed() const { return Lit.Around(Shown); }
  PictureBox Whole() const { return {0, 0, SidePx, SidePx}; }
  // The pixels of a box inside the square that holds Changed(), as they now stand: its rows from
  // the top, each 0xRRGGBB; valid until the next Compose or Resize. What it composed counts as
  // shown. Nothing for a box that leaves the square.
  std::span<const std::uint32_t> Compose(const PictureBox& box);

 private:
  void DrawBackdrop();

  std::int32_t SidePx = 0;
  std::int32_t LineWidthPx = 1;
  std::int32_t CentrePx = 0;        // the centre pixel's column and row
  double ClipRadiusPx = 0.0;
  double CentreDb = HighestCentreDbfs;
  double CalibrationDb = 0.0;       // the calibration the scale was made for
  float PxPerOctave = 0.0F;         // how far out a dot moves for each doubling of its level
  std::vector<std::uint8_t> Intensity;  // 0 dark to 255, row by row
  std::vector<std::uint8_t> Backdrop;   // the axes and rings on the face, as grey levels
  std::vector<std::uint32_t> Out;       // what Compose hands out
  PictureBox Lit;    // around every dot that is not dark
  PictureBox Shown;  // around the dots that were not dark when last composed
};

}  // namespace ppm
