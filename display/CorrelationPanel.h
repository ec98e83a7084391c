#pragma once
// The phase-correlation meter as a panel: one row below the label strip, "−1" at its left and
// "+1" at its right, between them a scale from −1 to +1 with marks at −1, −0.5, 0, +0.5 and +1,
// the half below 0 tinted in the warning colour. A bar runs from 0 to the figure (green at or
// above 0, in the warning colour below), a small amber mark stands at the lowest figure since the
// last reset, and where the figure is undefined (silence) the scale shows the dash instead of a
// bar. A click on it resets the lowest figure. Drawn again only when what it shows changes by a
// pixel, at most every 40 ms of recorded time.

#include <cstdint>
#include <optional>
#include <string_view>

#include "display/Panel.h"

namespace ppm {

// The correlation meter's row for a meter this wide, logical pixels: its height, its font.
struct CorrelationRow {
  std::int32_t FontPoints = 8;
  std::int32_t HeightPx = 0;
};
CorrelationRow PlanCorrelationRow(std::int32_t meterWidthPx);

// Where the parts of the row stand in the band, device pixels: the scale's track (right and
// bottom excluded) and the labels' tops and lefts. Measured in the row's font at its first
// drawing after a layout.
struct CorrelationLayout {
  SurfaceRect Band;
  SurfaceRect Track;
  std::int32_t FontPoints = 8;
  std::int32_t MinusOneLeft = 0;
  std::int32_t PlusOneLeft = 0;
  std::int32_t LabelTop = 0;
  // The column of the track a figure from −1 to +1 stands at; figures beyond are held to the ends.
  std::int32_t Column(double figure) const;
};

class CorrelationPanel final : public Panel {
 public:
  // Shown or not from the next layout on (a band asked for while shown); hidden, nothing drawn.
  void SetShown(bool shown);
  bool Shown() const { return IsShown; }
  // The figure as it now stands and the lowest since the last reset (either undefined), and the
  // recorded time that has passed since the last figures, seconds.
  void SetFigures(std::optional<double> figure, std::optional<double> lowest, double seconds);

  std::int32_t BandHeight(std::int32_t meterWidth) const override;
  void LayOut(const SurfacePlan& plan, const PanelBand* band) override;
  void Draw(MeterCanvas& canvas) override;
  void Forget() override;
  void Renew() override { Forget(); }
  bool Owns(std::int32_t x, std::int32_t y) const override {
    return IsShown && ClickArea.Contains(x, y);
  }
  SurfaceRect Takes() const override { return IsShown ? Layout.Band : SurfaceRect{}; }

  // Where the row was last laid out (empty before its band), and where clicks on it land.
  const CorrelationLayout& Where() const { return Layout; }
  SurfaceRect ClickWhere() const { return IsShown ? ClickArea : SurfaceRect{}; }

 private:
  // What the row shows, in the track's columns: what decides whether it is drawn again.
  struct Picture {
    std::optional<std::int32_t> Bar;     // the figure's column; none: the dash
    std::optional<std::int32_t> Lowest;  // the lowest figure's column
    friend bool operator==(const Picture&, const Picture&) = default;
  };
  Picture Wanted() const;
  void Measure(MeterCanvas& canvas);
  void DrawAll(MeterCanvas& canvas, const Picture& picture);

  bool IsShown = false;
  CorrelationLayout Layout;
  bool Measured = false;  // the track measured in the font since the last layout
  SurfaceRect ClickArea;
  std::optional<double> Figure;
  std::optional<double> LowestFigure;
  std::optional<Picture> Drawn;  // none: the whole row is owed
  double SinceDrawn = 0.0;       // recorded time since the row was last drawn, seconds
};

}  // namespace ppm
