#include "meter/LoudnessStrip.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "display/LoudnessStripPainter.h"

namespace ppm {

namespace {

// Readings a second: momentary and short-term follow the programme ten times a second, and a
// reading (a few microseconds in the histogram's history) costs nothing next to a buffer's
// measurement.
constexpr std::int32_t ReadingsPerSecond = 10;

Colour ZoneInk(TargetZone zone) {
  switch (zone) {
    case TargetZone::Within:
      return LoudnessOnTargetColour;
    case TargetZone::Above:
      return LoudnessAboveTargetColour;
    case TargetZone::Below:
      return LoudnessBelowTargetColour;
    case TargetZone::Unknown:
      break;
  }
  return LoudnessFigureColour;
}

}  // namespace

LoudnessStrip::LoudnessStrip(SampleRate rate, std::int32_t targetLufs, std::string decimalSeparator)
    : Rate(rate),
      Measurement(rate, LoudnessHistory::Histogram),
      ReadingFrames(static_cast<std::size_t>(rate.FramesPerSecond / ReadingsPerSecond)),
      // The buffers of one reading; at a rate whose 100 ms is no whole number of buffers, the one
      // that completes them.
      Waiting((ReadingFrames + FramesPerBuffer - 1) / FramesPerBuffer, FrameBlock(2, rate)),
      TargetLufs(targetLufs),
      DecimalSeparator(std::move(decimalSeparator)) {
  MakeTexts();
}

bool LoudnessStrip::AddBlock(const FrameBlock& block) {
  Waiting[WaitingBlocks++].CopyFrom(block);
  FramesSinceReading += static_cast<std::size_t>(block.Frames());
  if (FramesSinceReading < ReadingFrames) return false;
  FramesSinceReading -= ReadingFrames;
  MeasureWaiting();
  TakeReading();
  return true;
}

void LoudnessStrip::MeasureWaiting() {
  for (std::size_t k = 0; k < WaitingBlocks; ++k) Measurement.AddBlock(Waiting[k]);
  WaitingBlocks = 0;
}

void LoudnessStrip::Reset() {
  // The buffers waiting were recorded before the click: the windows read them, the programme
  // since the reset does not.
  MeasureWaiting();
  Measurement.Reset();
  TakeReading();
}

void LoudnessStrip::SetTarget(std::int32_t targetLufs) {
  if (targetLufs == TargetLufs) return;
  TargetLufs = targetLufs;
  MakeTexts();
}

void LoudnessStrip::TakeReading() {
  Last = Measurement.Read();
  MakeTexts();
}

void LoudnessStrip::MakeTexts() {
  const std::string_view separator = DecimalSeparator;
  const auto text = [this](LoudnessField field, const std::string& figure,
                           const std::string& difference = {}) {
    WriteLoudnessFieldText(Texts[IndexOf(field)], field, Where.Form, figure, difference);
    Inks[IndexOf(field)] = LoudnessFigureColour;
  };
  text(LoudnessField::Momentary, SignedFigure(Last.MomentaryLufs, separator));
  text(LoudnessField::ShortTerm, SignedFigure(Last.ShortTermLufs, separator));
  text(LoudnessField::Integrated, SignedFigure(Last.IntegratedLufs, separator),
       DifferenceFigure(Last.IntegratedLufs, TargetLufs, separator));
  text(LoudnessField::Range, RangeFigure(Last.RangeLu, separator));
  text(LoudnessField::TruePeak, SignedFigure(Last.TruePeakDbtp, separator));
  Zone = ZoneOf(Last.ShortTermLufs, TargetLufs);
  Inks[IndexOf(LoudnessField::ShortTerm)] = ZoneInk(Zone);
}

void LoudnessStrip::Place(const LoudnessStripPlace& place) {
  const bool otherForm = place.Form != Where.Form;
  Where = place;
  Slots.reset();
  Shown = false;
  if (otherForm) MakeTexts();
}

void LoudnessStrip::Forget() { Shown = false; }

void LoudnessStrip::Draw(MeterCanvas& canvas) {
  if (!Slots) Slots = LayOutLoudnessStrip(canvas, Where);
  if (!Shown) ClearLoudnessStrip(canvas, Where);
  for (const LoudnessField field : LoudnessFields) {
    const std::size_t i = IndexOf(field);
    const LoudnessSlot& slot = (*Slots)[i];
    if (!slot.Shown) continue;
    if (Shown && Texts[i] == DrawnTexts[i] && Inks[i] == DrawnInks[i]) continue;
    DrawLoudnessFigure(canvas, Where, slot, Texts[i], Inks[i]);
    DrawnTexts[i] = Texts[i];
    DrawnInks[i] = Inks[i];
  }
  Shown = true;
}

}  // namespace ppm
