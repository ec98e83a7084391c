#pragma once
// The metering cycle: what the meter window does with every buffer the device hands back, about
// 80 times a second, on the GUI thread.

#include <functional>
#include <memory>
#include <string_view>

#include "capture/CalibrationField.h"
#include "capture/CaptureEngine.h"
#include "capture/ErrorReporter.h"
#include "capture/WaveInput.h"
#include "core/Needles.h"
#include "core/OverIndicator.h"
#include "core/ScaleTable.h"
#include "display/FacePainter.h"
#include "display/MeterCanvas.h"
#include "display/MeterGeometry.h"

namespace ppm {

// Everything one cycle reads and changes. The references point at state the meter window owns
// for the whole run; the three values are taken as they stand when the cycle runs.
struct MeteringContext {
  CaptureState& Capture;
  ErrorReporter& Errors;
  CalibrationField& Field;
  MeterCanvas& Canvas;
  const MeterGeometry& Geometry;
  const ScaleTable& Table;
  NeedleState& Needles;
  NeedleTips& Tips;
  HoldCount& Hold;
  // Asks the meter window to close, as any other close request does; made once the drained
  // device has been closed.
  const std::function<void()>& RequestClose;
  bool MSMode = false;
  bool Msix = true;
  std::string_view DecimalSeparator = ".";
};

// Runs one cycle on a buffer the device has returned; the buffer is released within the cycle.
void MMWimData(MeteringContext& context, std::unique_ptr<CaptureBuffer> buffer);

}  // namespace ppm
