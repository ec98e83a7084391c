#include "app/analysis/RateConverter.h"

#include <soxr.h>

#include <cmath>
#include <string>

#include "app/analysis/AnalysisError.h"

namespace ppm {

namespace {

constexpr unsigned Stereo = 2;
// Room for the frames that come out of one call beyond the rates' ratio.
constexpr std::size_t SpareFrames = 4096;

}  // namespace

struct RateConverter::Library {
  Library(std::int32_t from, std::int32_t to) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    Handle = soxr_create(from, to, Stereo, &error, &io, &quality, &runtime);
    if (error != nullptr) {
      throw AnalysisError(std::string("the resampler cannot convert ") + std::to_string(from) +
                          " Hz to " + std::to_string(to) + " Hz: " + error);
    }
  }
  ~Library() { soxr_delete(Handle); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  soxr_t Handle = nullptr;
};

RateConverter::RateConverter(std::int32_t fromFramesPerSecond, std::int32_t toFramesPerSecond)
    : State(std::make_unique<Library>(fromFramesPerSecond, toFramesPerSecond)),
      Ratio(static_cast<double>(toFramesPerSecond) / static_cast<double>(fromFramesPerSecond)) {}

RateConverter::~RateConverter() = default;

std::span<const float> RateConverter::Convert(std::span<const float> stereo) {
  Output.clear();
  std::size_t inFrames = stereo.size() / Stereo;
  const float* in = stereo.data();
  // The copy of a call's frames, plus what the filter had held back; the loop goes on should a
  // call take only part of the input.
  while (inFrames > 0) {
    const auto room =
        static_cast<std::size_t>(std::ceil(static_cast<double>(inFrames) * Ratio)) + SpareFrames;
    const std::size_t start = Output.size();
    Output.resize(start + room * Stereo);
    std::size_t used = 0;
    std::size_t made = 0;
    soxr_process(State->Handle, in, inFrames, &used, Output.data() + start, room, &made);
    Output.resize(start + made * Stereo);
    in += used * Stereo;
    inFrames -= used;
    if (used == 0 && made == 0) break;
  }
  return Output;
}

std::span<const float> RateConverter::Finish() {
  Output.clear();
  for (;;) {
    const std::size_t start = Output.size();
    Output.resize(start + SpareFrames * Stereo);
    std::size_t made = 0;
    // No input: the end of the stream, which lets the filter's last frames out.
    soxr_process(State->Handle, nullptr, 0, nullptr, Output.data() + start, SpareFrames, &made);
    Output.resize(start + made * Stereo);
    if (made == 0) break;
  }
  return Output;
}

}  // namespace ppm
