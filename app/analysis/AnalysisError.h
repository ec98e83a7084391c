#pragma once
// A failure the file analysis reports and ends on: a file that is missing, unreadable or no sound
// file, or a rate it cannot meter. Its text names the file and the reason, one line.

#include <stdexcept>

namespace ppm {

class AnalysisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ppm
