#include "display/CorrelationPanel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "display/Colours.h"
#include "display/FontSize.h"
#include "display/LoudnessStripLayout.h"

namespace ppm {

namespace {

constexpr std::string_view MinusOne = "\xE2\x88\x92" "1";  // U+2212 MINUS SIGN
constexpr std::string_view PlusOne = "+1";
// The part of the scale below 0: the warning colour, dark enough that the bar over it reads.
constexpr Colour BelowZeroColour = 0x161660;   // 96, 22, 22
constexpr Colour AboveZeroColour = 0x303030;   // 48, 48, 48
constexpr Colour InPhaseColour = LoudnessOnTargetColour;
constexpr Colour LowestMarkColour = 0x00B0FF;  // 255, 176, 0: amber
// The row is drawn again at most this often, seconds of recorded time: 25 times a second.
constexpr double RedrawSeconds = 0.04;
constexpr std::array<double, 5> Marks{-1.0, -0.5, 0.0, 0.5, 1.0};

}  // namespace

CorrelationRow PlanCorrelationRow(std::int32_t meterWidthPx) {
  // The loudness strip's font, the smallest that reads at the meter's width; a text's box is its
  // font's ascent and descent tall, a little over its pixel height, with a pixel each side.
  CorrelationRow row;
  row.FontPoints = PlanLoudnessStrip(meterWidthPx).FontPoints;
  row.HeightPx = FontPixelSize(row.FontPoints) * 5 / 4 + 1 + 2;
  return row;
}

std::int32_t CorrelationLayout::Column(double figure) const {
  const double f = std::clamp(figure, -1.0, 1.0);
  const std::int32_t last = std::max(Track.Left, Track.Right - 1);
  return Track.Left + static_cast<std::int32_t>(std::lround((f + 1.0) / 2.0 * (last - Track.Left)));
}

void CorrelationPanel::SetShown(bool shown) {
  if (shown == IsShown) return;
  IsShown = shown;
  Drawn.reset();
  if (!shown) {
    Figure.reset();
    LowestFigure.reset();
  }
}

void CorrelationPanel::SetFigures(std::optional<double> figure, std::optional<double> lowest,
                                  double seconds) {
  Figure = figure;
  LowestFigure = lowest;
  SinceDrawn += seconds;
}

std::int32_t CorrelationPanel::BandHeight(std::int32_t meterWidth) const {
  return IsShown ? PlanCorrelationRow(meterWidth).HeightPx : 0;
}

void CorrelationPanel::LayOut(const SurfacePlan&, const PanelBand* band) {
  Layout = {};
  ClickArea = {};
  Measured = false;
  Drawn.reset();
  if (band == nullptr) return;
  Layout.Band = band->Area;
  ClickArea = band->ClickArea;
  // The font in the screen's own pixels, as the face's; at least 1 point.
  Layout.FontPoints = std::max<std::int32_t>(
      1, static_cast<std::int32_t>(
             std::lround(PlanCorrelationRow(band->MeterWidth).FontPoints * band->Ratio)));
}

void CorrelationPanel::Measure(MeterCanvas& canvas) {
  const SurfaceRect& band = Layout.Band;
  canvas.SetFontName("arial");
  canvas.SetFontSize(Layout.FontPoints);
  const std::int32_t height = band.Bottom - band.Top;
  const std::int32_t margin = std::max(1, height / 6);
  const std::int32_t minusWidth = canvas.TextWidth(MinusOne);
  const std::int32_t plusWidth = canvas.TextWidth(PlusOne);
  Layout.MinusOneLeft = band.Left + margin;
  Layout.PlusOneLeft = band.Right - margin - plusWidth;
  Layout.LabelTop = band.Top + std::max(0, (height - canvas.TextHeight()) / 2);
  // The track half the row's height, centred, between the labels with a gap each side.
  Layout.Track.Left = Layout.MinusOneLeft + minusWidth + margin;
  Layout.Track.Right = std::max(Layout.Track.Left + 1, Layout.PlusOneLeft - margin);
  Layout.Track.Top = band.Top + height / 4;
  Layout.Track.Bottom = std::max(Layout.Track.Top + 1, band.Bottom - height / 4);
  Measured = true;
}

CorrelationPanel::Picture CorrelationPanel::Wanted() const {
  Picture picture;
  if (Figure) picture.Bar = Layout.Column(*Figure);
  if (LowestFigure) picture.Lowest = Layout.Column(*LowestFigure);
  return picture;
}

void CorrelationPanel::Draw(MeterCanvas& canvas) {
  if (!IsShown || Layout.Band.Empty()) return;
  if (!Measured) {
    Measure(canvas);
    Drawn.reset();
  }
  const Picture picture = Wanted();
  if (Drawn) {
    if (picture == *Drawn || SinceDrawn < RedrawSeconds) return;
  }
  DrawAll(canvas, picture);
  Drawn = picture;
  SinceDrawn = 0.0;
}

void CorrelationPanel::DrawAll(MeterCanvas& canvas, const Picture& picture) {
  const SurfaceRect& band = Layout.Band;
  const SurfaceRect& track = Layout.Track;
  const std::int32_t centre = Layout.Column(0.0);
  const std::int32_t height = track.Bottom - track.Top;
  const std::int32_t line = std::max(1, height / 6);  // the marks' width

  canvas.SetBrushColor(FaceColour);
  canvas.FillRect(band.Left, band.Top, band.Right, band.Bottom);
  canvas.SetFontName("arial");
  canvas.SetFontSize(Layout.FontPoints);
  canvas.SetFontColor(ReadoutColour);
  canvas.TextOut(Layout.MinusOneLeft, Layout.LabelTop, MinusOne);
  canvas.TextOut(Layout.PlusOneLeft, Layout.LabelTop, PlusOne);

  canvas.SetBrushColor(BelowZeroColour);
  canvas.FillRect(track.Left, track.Top, centre, track.Bottom);
  canvas.SetBrushColor(AboveZeroColour);
  canvas.FillRect(centre, track.Top, track.Right, track.Bottom);

  if (picture.Bar) {
    // From 0 to the figure, the middle half of the track; at least the marks' width at 0.
    const std::int32_t bar = *picture.Bar;
    const std::int32_t top = track.Top + height / 4;
    const std::int32_t bottom = std::max(top + 1, track.Bottom - height / 4);
    canvas.SetBrushColor(bar < centre ? WarningColour : InPhaseColour);
    canvas.FillRect(std::min(bar, centre), top, std::max(bar, centre) + line, bottom);
  }

  canvas.SetBrushColor(TickColour);
  for (const double mark : Marks) {
    const std::int32_t x = std::min(Layout.Column(mark), track.Right - line);
    // The 0 mark reaches beyond the track, so that the middle reads at a glance.
    const std::int32_t reach = mark == 0.0 ? std::max(1, height / 4) : 0;
    canvas.FillRect(x, track.Top - reach, x + line, track.Bottom + reach);
  }

  if (picture.Lowest) {
    const std::int32_t x = std::min(*picture.Lowest, track.Right - 2 * line);
    canvas.SetBrushColor(LowestMarkColour);
    canvas.FillRect(x, track.Top - 1, x + 2 * line, track.Bottom + 1);
  }

  if (!picture.Bar) {
    // No figure: the dash over the middle of the scale, on the face's black.
    const std::int32_t width = canvas.TextWidth(UndefinedFigure);
    const std::int32_t left = centre - width / 2;
    canvas.SetBrushColor(FaceColour);
    canvas.FillRect(left - line, band.Top, left + width + line, band.Bottom);
    canvas.TextOut(left, Layout.LabelTop, UndefinedFigure);
  }
}

void CorrelationPanel::Forget() { Drawn.reset(); }

}  // namespace ppm
