#pragma once
// The live calibration field of the settings dialog, as the metering cycle sees it.

#include <string>

namespace ppm {

enum class FieldColour { Normal, Red };

class CalibrationField {
 public:
  virtual ~CalibrationField() = default;
  // The field's current text as UTF-8, typed but not yet confirmed included.
  virtual std::string Text() const = 0;
  virtual void SetColour(FieldColour colour) = 0;
  virtual void SetHeadroomCaption(const std::string& caption) = 0;
};

}  // namespace ppm
