#pragma once
// A stereo stream at one rate as a copy at another, through libsoxr at its high quality (linear
// phase, its own delay taken out, so the copy keeps the stream's timing). One thread.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ppm {

class RateConverter {
 public:
  // Throws AnalysisError when libsoxr cannot set up for these rates.
  RateConverter(std::int32_t fromFramesPerSecond, std::int32_t toFramesPerSecond);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // Converts stereo frames (interleaved A then B) and answers the copy's frames that are ready,
  // valid until the next call. End with Finish.
  std::span<const float> Convert(std::span<const float> stereo);
  // The copy's last frames, which the filter held back; empty once all are out.
  std::span<const float> Finish();

 private:
  struct Library;
  std::unique_ptr<Library> State;
  double Ratio;               // output frames per input frame
  std::vector<float> Output;  // the frames answered, interleaved
};

}  // namespace ppm
