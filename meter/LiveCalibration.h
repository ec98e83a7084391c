#pragma once
// The calibration as the metering cycle reads it: the current text of the dialog's field, typed
// but not yet confirmed included.

#include <string_view>

#include "meter/CalibrationField.h"

namespace ppm {

// Gives the field its normal colour, parses its text and shows the headroom; a text that does not
// parse (or a field that fails to answer) turns the field red, keeps the caption and counts as
// 0 dBFS. Runs for every buffer, also when nothing has changed.
double ReadLiveCalibration(CalibrationField& field, std::string_view decimalSeparator);

}  // namespace ppm
