// The loudness strip drawn by the Qt canvas at every meter size the dialog offers, at device pixel
// ratios 1 and 2, in the font the meter has (Liberation Sans for "arial"): every figure's widest
// texts show whole inside the figure's own slot, the slots lie inside the strip without touching
// one another, and a figure drawn again with a shorter text leaves nothing of the longer one.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "display/FontSize.h"
#include "display/LoudnessStripLayout.h"
#include "display/LoudnessStripPainter.h"
#include "display/MeterGeometry.h"
#include "display/qt/QtMeterCanvas.h"

namespace ppm {
namespace {

constexpr QRgb Ink = 0xFFD0D0D0u;
const std::string Minus = "\xE2\x88\x92";
const std::string Dash = "\xE2\x80\x93";

int InkIn(const QImage& image, const QRect& rect) {
  const QRect r = rect & image.rect();
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) ink += row[x] == Ink ? 1 : 0;
  }
  return ink;
}

// The ink of a text on a canvas with room to spare: what the slot must show of it.
int WholeInk(std::int32_t fontPoints, const std::string& text) {
  const std::int32_t px = FontPixelSize(fontPoints);
  QImage roomy(40 * px, 4 * px, QImage::Format_RGB32);
  roomy.fill(Qt::black);
  QtMeterCanvas canvas(roomy);
  canvas.SetFontName("arial");
  canvas.SetFontSize(fontPoints);
  canvas.SetFontColor(LoudnessFigureColour);
  canvas.SetBrushColor(FaceColour);
  canvas.TextOut(px, px, text);
  canvas.Release();
  return InkIn(roomy, roomy.rect());
}

// The widest texts of a figure in a form, and a short one.
std::vector<std::string> TextsOf(LoudnessField field, LoudnessStripForm form) {
  const std::string loudness = Minus + "88.8";
  std::vector<std::string> texts{LoudnessFieldText(field, form, Dash, "")};
  if (field == LoudnessField::Range) {
    texts.push_back(LoudnessFieldText(field, form, "88.8", ""));
  } else {
    for (const std::string& difference : {Minus + "88.8", std::string("+88.8")}) {
      texts.push_back(LoudnessFieldText(field, form, loudness, difference));
    }
    texts.push_back(LoudnessFieldText(field, form, "+88.8", "+88.8"));
  }
  return texts;
}

QRect RectOf(const LoudnessSlot& slot) {
  return QRect(QPoint(slot.Left, slot.Top), QPoint(slot.Right - 1, slot.Bottom - 1));
}

TEST(LoudnessStripFit, EveryFigureShowsWholeInItsOwnSlotAtEverySizeAndRatio) {
  for (const std::int32_t ratio : {1, 2}) {
    for (std::int32_t size = 100; size <= 800; size += 20) {
      SCOPED_TRACE(std::to_string(size) + " at ratio " + std::to_string(ratio));
      // The strip as the window places it: across the client area, in device pixels.
      const LoudnessStripPlan plan = PlanLoudnessStrip(size);
      MeterGeometry logical;
      ScaleGeometry(logical, size);
      LoudnessStripPlace place;
      place.Left = 0;
      place.Right = ratio * (logical.MeterWidth - 4);
      place.Top = 0;
      place.Bottom = ratio * plan.HeightPx;
      place.FontPoints = ratio * plan.FontPoints;
      place.Form = plan.Form;
      // A text's box is its font's ascent and descent: it must fit a line.
      QImage strip(place.Right, place.Bottom, QImage::Format_RGB32);
      strip.fill(Qt::black);
      QtMeterCanvas canvas(strip);
      const LoudnessSlots laidOut = LayOutLoudnessStrip(canvas, place);

      std::vector<QRect> taken;
      for (const LoudnessField field : LoudnessFields) {
        const LoudnessSlot& slot = laidOut[IndexOf(field)];
        EXPECT_EQ(slot.Shown, ShowsField(plan.Form, field));
        if (!slot.Shown) continue;
        const QRect rect = RectOf(slot);
        EXPECT_TRUE(strip.rect().contains(rect)) << "slot " << IndexOf(field) << " leaves the strip";
        for (const QRect& other : taken) {
          EXPECT_FALSE(rect.intersects(other)) << "slot " << IndexOf(field) << " overlaps another";
        }
        taken.push_back(rect);
        for (const std::string& text : TextsOf(field, plan.Form)) {
          SCOPED_TRACE(text);
          DrawLoudnessFigure(canvas, place, slot, text, LoudnessFigureColour);
          canvas.Release();
          const int whole = WholeInk(place.FontPoints, text);
          EXPECT_GT(whole, 0);
          EXPECT_EQ(InkIn(strip, rect), whole) << "cut off";
          EXPECT_EQ(InkIn(strip, strip.rect()), whole) << "ink outside the slot";
        }
        // The shortest text last: nothing of the longer ones stays beside it.
        const std::string dash = LoudnessFieldText(field, plan.Form, Dash, "");
        DrawLoudnessFigure(canvas, place, slot, dash, LoudnessFigureColour);
        canvas.Release();
        EXPECT_EQ(InkIn(strip, strip.rect()), WholeInk(place.FontPoints, dash));
        ClearLoudnessStrip(canvas, place);
        canvas.Release();
        EXPECT_EQ(InkIn(strip, strip.rect()), 0) << "the cleared strip kept ink";
      }
    }
  }
}

}  // namespace
}  // namespace ppm
