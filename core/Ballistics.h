#pragma once
// Which ballistics move the needles, and the detector that runs them.

#include <memory>
#include <optional>
#include <string_view>

#include "core/DialDetector.h"
#include "core/SampleRate.h"
#include "core/ScaleTable.h"

namespace ppm {

enum class Ballistics {
  Classic,  // quasi-peak of each buffer, fall one position per buffer
  IecIIa,   // IEC 60268-10 Type IIa (the BBC PPM): integrates sample by sample, falls 24 dB in 2.8 s
};

// The ballistics' names where they are stored and typed: "classic" and "iec-iia".
std::string_view BallisticsName(Ballistics ballistics);
// The ballistics of a name, or nothing for a name that is none of them.
std::optional<Ballistics> BallisticsNamed(std::string_view name);

// The detector of ballistics, for frames at rate, mapping through table (which must outlive it).
std::unique_ptr<DialDetector> MakeDialDetector(Ballistics ballistics, SampleRate rate,
                                               const ScaleTable& table);

}  // namespace ppm
