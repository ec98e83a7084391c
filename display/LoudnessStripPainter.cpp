#include "display/LoudnessStripPainter.h"

namespace ppm {

void ClearLoudnessStrip(MeterCanvas& canvas, const LoudnessStripPlace& place) {
  canvas.SetBrushColor(LoudnessBoxColour);
  canvas.FillRect(place.Left, place.Top, place.Right, place.Bottom);
}

void DrawLoudnessFigure(MeterCanvas& canvas, const LoudnessStripPlace& place,
                        const LoudnessSlot& slot, std::string_view text, Colour ink) {
  canvas.SetBrushColor(LoudnessBoxColour);
  canvas.FillRect(slot.Left, slot.Top, slot.Right, slot.Bottom);
  canvas.SetFontName("arial");
  canvas.SetFontSize(place.FontPoints);
  canvas.SetFontColor(ink);
  canvas.TextOut(slot.Left, slot.TextTop, text);
}

}  // namespace ppm
