#pragma once
// The loudness strip below the dials: which figures it shows, in how many lines and in which font
// for a meter of a given width, the text of each figure, and where each one stands.
//
// The strip holds up to five figures: momentary (M) and short-term (S) loudness, the integrated
// loudness (I) with its difference from the target, the loudness range (LRA) and the highest true
// peak (TP). A wide meter shows them all in one line with their units; a narrower one in two
// lines; a narrow one without the units; the narrowest shows M, S and I with its difference only.
// The font never gets smaller than 8 points, so that the strip can be read on the smallest meter;
// where a figure in it is wider than the strip has room for, the figure is left out, never cut.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/MeterCanvas.h"

namespace ppm {

enum class LoudnessField { Momentary, ShortTerm, Integrated, Range, TruePeak };
inline constexpr std::size_t LoudnessFieldCount = 5;
inline constexpr std::array<LoudnessField, LoudnessFieldCount> LoudnessFields{
    LoudnessField::Momentary, LoudnessField::ShortTerm, LoudnessField::Integrated,
    LoudnessField::Range, LoudnessField::TruePeak};
constexpr std::size_t IndexOf(LoudnessField field) { return static_cast<std::size_t>(field); }

// How much the strip has room for, from the widest meters to the narrowest.
enum class LoudnessStripForm {
  OneLine,        // M, S, I with "LUFS" and its difference in LU, LRA in LU, TP in dBTP
  TwoLines,       // M, S and I, then LRA and TP, with their units
  TwoLinesShort,  // M, S and LRA, then I with its difference and TP, without units
  Fewest,         // M and S, then I with its difference, without units
};

// The strip for a meter width, in the layout's pixels.
struct LoudnessStripPlan {
  LoudnessStripForm Form = LoudnessStripForm::OneLine;
  std::int32_t Lines = 1;
  std::int32_t FontPoints = 8;
  std::int32_t HeightPx = 0;  // what the strip adds to the window's height
};
LoudnessStripPlan PlanLoudnessStrip(std::int32_t meterWidthPx);

// Where the strip is drawn, in the surface's pixels (right and bottom edges excluded), in which
// font size and form.
struct LoudnessStripPlace {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t FontPoints = 8;
  LoudnessStripForm Form = LoudnessStripForm::OneLine;
  std::int32_t Lines() const { return Form == LoudnessStripForm::OneLine ? 1 : 2; }
  bool Contains(std::int32_t x, std::int32_t y) const {
    return x >= Left && x < Right && y >= Top && y < Bottom;
  }
  friend bool operator==(const LoudnessStripPlace&, const LoudnessStripPlace&) = default;
};

// What an undefined figure shows: an en dash.
inline constexpr std::string_view UndefinedFigure = "\xE2\x80\x93";

// Whether a form shows the field at all.
bool ShowsField(LoudnessStripForm form, LoudnessField field);

// A figure's text in a form. figure is the number as shown (or the dash of an undefined one);
// difference, for the integrated value alone, the difference from the target (empty while the
// integrated value is undefined). For example "I −21.4 LUFS  +1.6 LU" in one line, "I −21.4 +1.6"
// without units.
std::string LoudnessFieldText(LoudnessField field, LoudnessStripForm form, std::string_view figure,
                              std::string_view difference);
// The same written over text, in the room it already has: the strip's texts, made anew ten times
// a second, take nothing from the heap once they have grown to their longest.
void WriteLoudnessFieldText(std::string& text, LoudnessField field, LoudnessStripForm form,
                            std::string_view figure, std::string_view difference);

// Where one figure stands: the box its text is erased and drawn in (right and bottom edges
// excluded), as wide as its widest text, and the top of its text within the box.
struct LoudnessSlot {
  bool Shown = false;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  std::int32_t TextTop = 0;
  friend bool operator==(const LoudnessSlot&, const LoudnessSlot&) = default;
};
using LoudnessSlots = std::array<LoudnessSlot, LoudnessFieldCount>;

// The figures of the place's form, measured with the canvas in the strip's font (which it sets:
// font name and size; nothing else): each line's first figure at the strip's left margin, its last
// one ending at the right margin, the others spread evenly between; the lines split the strip's
// height evenly, each text centred in its line. Of a line too long for the strip, the figures from
// its left that the strip holds whole after the left margin, the right margin taken first; the
// rest are not shown (in meters narrower than 90 pixels, whose strip has the 8-point font).
LoudnessSlots LayOutLoudnessStrip(MeterCanvas& canvas, const LoudnessStripPlace& place);

}  // namespace ppm
