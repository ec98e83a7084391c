#include "display/LoudnessStripLayout.h"

#include <algorithm>
#include <vector>

#include "display/FontSize.h"
#include "display/MeterGeometry.h"

namespace ppm {

namespace {

// The smallest font the strip is drawn in: 11 pixels at 96 dpi, the size of the settings dialog's
// smallest captions.
constexpr std::int32_t SmallestFontPoints = 8;
// The design width's strip has a 9-point font; the font grows with the meter from there.
constexpr std::int32_t DesignFontPoints = 9;

// The narrowest meters each form fits, in the layout's pixels, with the 8-point font that a meter
// narrower than the design width has (checked against the font's real widths at every meter size
// the dialog offers).
constexpr std::int32_t OneLineWidthPx = 420;
constexpr std::int32_t TwoLinesWidthPx = 240;
constexpr std::int32_t TwoLinesShortWidthPx = 160;

// The widest number each figure can show: the figures are held within 99.9 either way, and every
// digit of the font is as wide as the others.
constexpr std::string_view WidestLoudness = "\xE2\x88\x92" "88.8";  // with a minus sign
constexpr std::string_view WidestRange = "88.8";
constexpr std::string_view WidestDifferences[] = {"\xE2\x88\x92" "88.8", "+88.8"};

bool WithUnits(LoudnessStripForm form) {
  return form == LoudnessStripForm::OneLine || form == LoudnessStripForm::TwoLines;
}

// The figures of each line, left to right.
std::vector<std::vector<LoudnessField>> LinesOf(LoudnessStripForm form) {
  using F = LoudnessField;
  switch (form) {
    case LoudnessStripForm::OneLine:
      return {{F::Momentary, F::ShortTerm, F::Integrated, F::Range, F::TruePeak}};
    case LoudnessStripForm::TwoLines:
      return {{F::Momentary, F::ShortTerm, F::Integrated}, {F::Range, F::TruePeak}};
    case LoudnessStripForm::TwoLinesShort:
      return {{F::Momentary, F::ShortTerm, F::Range}, {F::Integrated, F::TruePeak}};
    case LoudnessStripForm::Fewest:
      return {{F::Momentary, F::ShortTerm}, {F::Integrated}};
  }
  return {};
}

// A line is half as tall again as its font: room for the text's box, ascent and descent, with
// air above and below.
std::int32_t LinePx(std::int32_t fontPoints) { return FontPixelSize(fontPoints) * 3 / 2; }

// The widest text a figure can have in a form, in the canvas's current font.
std::int32_t WidestTextPx(MeterCanvas& canvas, LoudnessField field, LoudnessStripForm form) {
  std::int32_t widest = canvas.TextWidth(LoudnessFieldText(field, form, UndefinedFigure, ""));
  const std::string_view figure = field == LoudnessField::Range ? WidestRange : WidestLoudness;
  for (const std::string_view difference : WidestDifferences) {
    widest = std::max(widest, canvas.TextWidth(LoudnessFieldText(field, form, figure, difference)));
  }
  return widest;
}

}  // namespace

LoudnessStripPlan PlanLoudnessStrip(std::int32_t meterWidthPx) {
  LoudnessStripPlan plan;
  const std::int64_t scaledPoints = std::int64_t{DesignFontPoints} * meterWidthPx / DesignWidth;
  plan.FontPoints = static_cast<std::int32_t>(std::clamp<std::int64_t>(scaledPoints, SmallestFontPoints, 1536));
  if (meterWidthPx >= OneLineWidthPx) {
    plan.Form = LoudnessStripForm::OneLine;
  } else if (meterWidthPx >= TwoLinesWidthPx) {
    plan.Form = LoudnessStripForm::TwoLines;
  } else if (meterWidthPx >= TwoLinesShortWidthPx) {
    plan.Form = LoudnessStripForm::TwoLinesShort;
  } else {
    plan.Form = LoudnessStripForm::Fewest;
  }
  plan.Lines = plan.Form == LoudnessStripForm::OneLine ? 1 : 2;
  plan.HeightPx = plan.Lines * LinePx(plan.FontPoints);
  return plan;
}

bool ShowsField(LoudnessStripForm form, LoudnessField field) {
  for (const std::vector<LoudnessField>& line : LinesOf(form)) {
    if (std::find(line.begin(), line.end(), field) != line.end()) return true;
  }
  return false;
}

std::string LoudnessFieldText(LoudnessField field, LoudnessStripForm form, std::string_view figure,
                              std::string_view difference) {
  std::string text;
  WriteLoudnessFieldText(text, field, form, figure, difference);
  return text;
}

void WriteLoudnessFieldText(std::string& text, LoudnessField field, LoudnessStripForm form,
                            std::string_view figure, std::string_view difference) {
  const bool units = WithUnits(form) && figure != UndefinedFigure;
  switch (field) {
    case LoudnessField::Momentary:
      text = "M ";
      text += figure;
      break;
    case LoudnessField::ShortTerm:
      text = "S ";
      text += figure;
      break;
    case LoudnessField::Integrated:
      text = "I ";
      text += figure;
      if (units) text += " LUFS";
      if (!difference.empty()) {
        text += units ? "  " : " ";
        text += difference;
        if (units) text += " LU";
      }
      break;
    case LoudnessField::Range:
      text = "LRA ";
      text += figure;
      if (units) text += " LU";
      break;
    case LoudnessField::TruePeak:
      text = "TP ";
      text += figure;
      if (units) text += " dBTP";
      break;
  }
}

LoudnessSlots LayOutLoudnessStrip(MeterCanvas& canvas, const LoudnessStripPlace& place) {
  canvas.SetFontName("arial");
  canvas.SetFontSize(place.FontPoints);
  const std::int32_t fontPx = FontPixelSize(place.FontPoints);
  const std::int32_t margin = std::max(1, fontPx / 2);
  // The text's box, ascent and descent, is a little over the font's pixel height.
  const std::int32_t textPx = fontPx * 9 / 8 + 1;

  LoudnessSlots slots{};
  const std::vector<std::vector<LoudnessField>> lines = LinesOf(place.Form);
  const std::int32_t lineCount = static_cast<std::int32_t>(lines.size());
  const std::int32_t lineHeight = (place.Bottom - place.Top) / std::max(1, lineCount);
  for (std::int32_t l = 0; l < lineCount; ++l) {
    const std::vector<LoudnessField>& line = lines[static_cast<std::size_t>(l)];
    const std::int32_t top = place.Top + l * lineHeight;
    const std::int32_t bottom = l + 1 == lineCount ? place.Bottom : top + lineHeight;
    // The figures from the line's left for which the strip has room whole, after its left margin:
    // in the narrowest meters the last ones of a line are left out rather than cut off at the
    // window's edge. The right margin is the first room they take where the line is tight.
    std::vector<std::int32_t> widths;
    std::int32_t used = 0;
    for (const LoudnessField field : line) {
      const std::int32_t width = WidestTextPx(canvas, field, place.Form);
      if (margin + used + width > place.Right - place.Left) break;
      widths.push_back(width);
      used += width;
    }
    const std::int32_t room = place.Right - place.Left - 2 * margin;
    const std::int32_t fields = static_cast<std::int32_t>(widths.size());
    const std::int32_t gap = fields > 1 ? std::max(0, (room - used) / (fields - 1)) : 0;
    std::int32_t x = place.Left + margin;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      LoudnessSlot& slot = slots[IndexOf(line[i])];
      slot.Shown = true;
      slot.Left = x;
      slot.Right = x + widths[i];
      slot.Top = top;
      slot.Bottom = bottom;
      slot.TextTop = top + std::max(0, (bottom - top - textPx) / 2);
      x = slot.Right + gap;
    }
  }
  return slots;
}

}  // namespace ppm
