#pragma once
// What the meter shows: the panels, laid out from the surface's plan, drawn in order, and the
// clicks routed to the panel under them. The dials come first; a panel beside them asks for a band
// below the label strip and is given the next one, one under the other, in the order of the list.
// Adding a panel is its class and its line in the scene's list of panels. Runs on the GUI thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/ScaleTable.h"
#include "display/CorrelationPanel.h"
#include "display/DialsPanel.h"
#include "display/GoniometerPanel.h"
#include "display/MeterGeometry.h"
#include "display/Panel.h"
#include "display/PeakReadoutsPanel.h"
#include "display/SurfaceLayout.h"
#include "meter/LoudnessStripPanel.h"

namespace ppm {

class Scene {
  // Every panel, in drawing order: declared first, so that each panel below is added to it as it
  // is made.
  std::vector<std::unique_ptr<Panel>> Panels;
  // A panel of the scene, drawn after those added before it.
  template <typename Kind, typename... Arguments>
  Kind& Add(Arguments&&... arguments) {
    auto panel = std::make_unique<Kind>(std::forward<Arguments>(arguments)...);
    Kind& added = *panel;
    Panels.push_back(std::move(panel));
    return added;
  }
  const MeterGeometry& Surface;
  ScaleTable& Table;

 public:
  // The surface's layout, scaled to the meter's size, and the scale table the face's repaint
  // builds; both outlive the scene.
  Scene(const MeterGeometry& surface, ScaleTable& table);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The bands the panels shown below the label strip take, logical, top to bottom, for a meter
  // this wide (logical pixels): what the surface's plan is made from.
  std::vector<std::int32_t> BandHeights(std::int32_t meterWidth) const;
  // Every panel where the plan puts it, from a plan made from the bands as they now stand. No band
  // reaches into the needles' clip, which holds the lamps too, whatever the plan says: no panel
  // beside the dials disturbs the needles' saving.
  void LayOut(const SurfacePlan& plan);
  // The label strip's foot, where the readouts end, alone.
  void SetLabelStripFoot(std::int32_t foot);
  // The loudness strip's place alone, below the needles' clip.
  void PlaceLoudnessStrip(const LoudnessStripPlace& place);

  // Each panel draws what changed, in the order of the list below.
  void Draw(MeterCanvas& canvas);
  // One panel alone draws what changed (the one a click acted on, at once).
  void DrawOne(MeterCanvas& canvas, Panel& panel);
  // After a repaint of the face: every panel drawn whole.
  void DrawAnew(MeterCanvas& canvas);
  // After something drew over the surface without repainting it (the dialog closing): every
  // panel drawn anew.
  void Redraw(MeterCanvas& canvas);
  // Which panel a click on a point goes to, in the window's logical pixels from the surface's
  // top-left corner: the panel drawn last there; none where no panel is.
  const Panel* ClickAt(std::int32_t x, std::int32_t y) const;

  // The panels, one line each, in drawing order: a panel added here is laid out, drawn and
  // clicked with the rest.
  DialsPanel& Dials = Add<DialsPanel>(Surface, Table);
  PeakReadoutsPanel& Readouts = Add<PeakReadoutsPanel>(Surface);
  CorrelationPanel& Correlation = Add<CorrelationPanel>();
  LoudnessStripPanel& Loudness = Add<LoudnessStripPanel>();
  GoniometerPanel& Goniometer = Add<GoniometerPanel>();

 private:
  // What each panel takes from those before it, as it took at the last drawing.
  std::vector<SurfaceRect> Taken;
  // A panel under a band that came, went or moved is drawn anew; one under a band now is neither
  // drawn nor erased there.
  void Cover();
};

}  // namespace ppm
