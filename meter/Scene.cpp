#include "meter/Scene.h"

#include <algorithm>

namespace ppm {

namespace {

// A band moved below the needles' clip, which holds the lamps too, where it reaches into it.
PanelBand BelowClip(PanelBand band, const MeterGeometry& surface) {
  band.Area.Top = std::max(band.Area.Top, surface.ClipBottom);
  band.Area.Bottom = std::max(band.Area.Bottom, band.Area.Top);
  return band;
}

}  // namespace

Scene::Scene(const MeterGeometry& surface, ScaleTable& table) : Surface(surface), Table(table) {}

std::vector<std::int32_t> Scene::BandHeights(std::int32_t meterWidth) const {
  std::vector<std::int32_t> heights;
  for (const std::unique_ptr<Panel>& panel : Panels) {
    if (const std::int32_t height = panel->BandHeight(meterWidth); height > 0) {
      heights.push_back(height);
    }
  }
  return heights;
}

void Scene::LayOut(const SurfacePlan& plan) {
  std::size_t next = 0;
  for (const std::unique_ptr<Panel>& panel : Panels) {
    if (panel->BandHeight(plan.ClickLayout.MeterWidth) > 0 && next < plan.Bands.size()) {
      const PanelBand band = BelowClip(plan.Bands[next++], Surface);
      panel->LayOut(plan, &band);
    } else {
      panel->LayOut(plan, nullptr);
    }
  }
}

void Scene::SetLabelStripFoot(std::int32_t foot) { Readouts.SetFoot(foot); }

void Scene::PlaceLoudnessStrip(const LoudnessStripPlace& place) {
  LoudnessStripPlace below = place;
  below.Top = std::max(below.Top, Surface.ClipBottom);
  below.Bottom = std::max(below.Bottom, below.Top);
  Loudness.Place(below);
}

void Scene::Cover() {
  // Sized once, at the first drawing: the list of panels is fixed when the scene is made.
  if (Taken.size() != Panels.size()) Taken.assign(Panels.size(), SurfaceRect{});
  for (std::size_t later = 0; later < Panels.size(); ++later) {
    const SurfaceRect now = Panels[later]->Takes();
    if (now == Taken[later]) continue;
    // What stood under the band before, or stands there now, is drawn anew: the band's rows are
    // the panel's again, or the band's now.
    for (std::size_t under = 0; under < later; ++under) {
      if (Panels[under]->Meets(Taken[later]) || Panels[under]->Meets(now)) {
        Panels[under]->Forget();
      }
    }
    Taken[later] = now;
  }
  for (std::size_t under = 0; under < Panels.size(); ++under) {
    bool covered = false;
    for (std::size_t later = under + 1; later < Panels.size() && !covered; ++later) {
      covered = Panels[under]->Meets(Taken[later]);
    }
    Panels[under]->SetCovered(covered);
  }
}

void Scene::Draw(MeterCanvas& canvas) {
  Cover();
  for (const std::unique_ptr<Panel>& panel : Panels) panel->Draw(canvas);
}

void Scene::DrawOne(MeterCanvas& canvas, Panel& panel) {
  Cover();
  panel.Draw(canvas);
}

void Scene::DrawAnew(MeterCanvas& canvas) {
  for (const std::unique_ptr<Panel>& panel : Panels) panel->Forget();
  Draw(canvas);
}

void Scene::Redraw(MeterCanvas& canvas) {
  for (const std::unique_ptr<Panel>& panel : Panels) panel->Renew();
  Draw(canvas);
}

const Panel* Scene::ClickAt(std::int32_t x, std::int32_t y) const {
  for (auto panel = Panels.rbegin(); panel != Panels.rend(); ++panel) {
    if ((*panel)->Owns(x, y)) return panel->get();
  }
  return nullptr;
}

}  // namespace ppm
