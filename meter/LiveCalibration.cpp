#include "meter/LiveCalibration.h"

#include <exception>

#include "core/Calibration.h"

namespace ppm {

double ReadLiveCalibration(CalibrationField& field, std::string_view decimalSeparator) {
  field.SetColour(FieldColour::Normal);
  try {
    const CalibrationReading reading = ParseCalibration(field.Text(), decimalSeparator);
    if (reading.Ok) {
      field.SetHeadroomCaption(HeadroomText(reading.Value, decimalSeparator));
      return reading.Value;
    }
  } catch (const std::exception&) {
    // Reading the field or forming the caption failed: shown like a text that does not parse.
  }
  field.SetColour(FieldColour::Red);
  return 0.0;
}

}  // namespace ppm
