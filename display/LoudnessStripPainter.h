#pragma once
// Drawing the loudness strip: the whole strip cleared to the face, and one figure in its slot. The
// strip lies below the dials and the label strip, outside the needles' clip, so that drawing in it
// leaves the needles' saving alone (MeterCanvas.h). Each figure has a slot of its own, as wide as
// its widest text, that it erases and draws into: a figure that changes is drawn alone.

#include <string_view>

#include "display/Colours.h"
#include "display/LoudnessStripLayout.h"
#include "display/MeterCanvas.h"

namespace ppm {

// The whole strip in the face's colour, as a full paint of it begins. Leaves the brush in the
// face's colour and touches nothing else.
void ClearLoudnessStrip(MeterCanvas& canvas, const LoudnessStripPlace& place);

// One figure: its slot erased to the face's colour and its text drawn at the slot's left, in the
// strip's font and the given ink. Leaves the brush in the face's colour, which the numerals' boxes
// take next, and the strip's font and ink; never touches the pen, whose width the lamps' outline
// and the needles' erase lines inherit.
void DrawLoudnessFigure(MeterCanvas& canvas, const LoudnessStripPlace& place,
                        const LoudnessSlot& slot, std::string_view text, Colour ink);

}  // namespace ppm
