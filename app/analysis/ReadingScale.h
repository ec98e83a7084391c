#pragma once
// A needle's reading put into words: decibels relative to mark 4 at the calibration, and the mark
// number the needle points at on the face.

#include <optional>

namespace ppm {

// level: a reading as a magnitude (32768 is digital full scale); calibrationDb: the level in dBFS
// that reads mark 4. Nothing for a reading of 0 (silence).
std::optional<double> DecibelsOverMark4(double level, double calibrationDb);

// The mark a reading in dB relative to mark 4 points at, between the face's marks: from mark 1 to
// mark 7 interpolated in dB between neighbouring marks (marks 2 to 7 are about 4 dB apart). Below
// mark 1 the scale runs straight in level from its start, so there the number is the level as a
// share of mark 1's (half of mark 1's level reads 0.5). Above mark 7 the last marks' step of
// about 4.1 dB goes on, past the end of the scale (+14 dB reads 7.5), so that a louder reading
// always reads a higher number.
double MarkNumber(double decibelsOverMark4);

}  // namespace ppm
