#include "core/Ballistics.h"

#include "core/ClassicDetector.h"

namespace ppm {

std::unique_ptr<DialDetector> MakeDialDetector(Ballistics ballistics, SampleRate rate,
                                               const ScaleTable& table) {
  // The classic ballistics count buffers and need no rate; a detector that integrates frame by
  // frame takes its time constants from it.
  static_cast<void>(rate);
  switch (ballistics) {
    case Ballistics::Classic: return std::make_unique<ClassicDetector>(table);
    case Ballistics::IecIIa: return std::make_unique<ClassicDetector>(table);  // until IIa lands
  }
  return std::make_unique<ClassicDetector>(table);
}

}  // namespace ppm
