#pragma once
// The picture of a file's analysis, drawn with QPainter: a title line with the file's name and
// the verdict, a legend, a lane of the true peaks above the loudness over time (momentary thin,
// short-term thick), the target band shaded, the integrated value as a dashed line with its
// figure, the overs as ticks along the time axis (m:ss). 1200 x 500 pixels, text at least 12 px
// high. PictureFile writes it as a PNG or an SVG.

#include <QPainter>
#include <QRectF>
#include <QRgb>

#include "app/analysis/LoudnessPicture.h"

namespace ppm {

// The picture's size in pixels (the SVG's view box).
inline constexpr int PictureWidthPx = 1200;
inline constexpr int PictureHeightPx = 500;

// The colours by role, for the drawing and for whoever reads its pixels back.
inline constexpr QRgb PictureBackground = 0xffffffff;
inline constexpr QRgb MomentaryColour = 0xff2f6db5;   // a mid blue
inline constexpr QRgb ShortTermColour = 0xffe8731a;   // an orange, apart from the blue in grey too
inline constexpr QRgb TargetBandColour = 0xffd4ecd4;  // a pale green, under everything
inline constexpr QRgb TargetLineColour = 0xff4c9a4c;
inline constexpr QRgb IntegratedColour = 0xff202020;
inline constexpr QRgb TruePeakColour = 0xffc0392b;    // the lane's peaks and the highest's mark
inline constexpr QRgb OverColour = 0xffd0021b;

// Where the picture's parts lie and the scales of its axes, in pixels from the top left.
struct PictureLayout {
  QRectF Peaks;     // the true-peak lane
  QRectF Loudness;  // the loudness over time
  double LastSeconds = 1.0;  // the time axis runs from 0 to here
  double TopLufs = 0.0;      // the loudness at the plot's top and bottom edges
  double BottomLufs = -30.0;
  double TopDbtp = 0.0;      // the true peak at the lane's top and bottom edges
  double BottomDbtp = -20.0;

  double XOf(double seconds) const;
  double YOfLufs(double lufs) const;
  double YOfDbtp(double dbtp) const;
};

// The axes' ranges from the picture's figures: the whole file's time; the loudness from a little
// above the highest momentary value, the band and the integrated value, down at least 20 LU and
// at most 60 LU, to below the lowest short-term value; the true peak from -20 dBTP (lower where
// the file's highest is) to +2.
PictureLayout LayOutPicture(const LoudnessPicture& picture);

// Draws picture onto painter's device, 1200 x 500 pixels from its top left. The painter may be
// any thread's, once a QGuiApplication exists.
void DrawLoudnessPicture(QPainter& painter, const LoudnessPicture& picture);

}  // namespace ppm
