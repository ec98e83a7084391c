#pragma once
// The one PCM format the meter records in, and what follows from it: the frame the buffer
// evaluation reads and how long one buffer lasts. Whatever depends on the rate takes it from here.

#include <cstdint>

#include "core/BufferEvaluation.h"

namespace ppm {

// A PCM capture format; field names follow the platform's record.
struct CaptureFormat {
  std::uint16_t wFormatTag = 0;
  std::uint16_t nChannels = 0;
  std::uint32_t nSamplesPerSec = 0;
  std::uint32_t nAvgBytesPerSec = 0;
  std::uint16_t nBlockAlign = 0;
  std::uint16_t wBitsPerSample = 0;
  std::uint16_t cbSize = 0;
  friend bool operator==(const CaptureFormat&, const CaptureFormat&) = default;
};
inline constexpr std::uint16_t WaveFormatPcm = 1;

// A PCM format of interleaved samples; the frame's size and the bytes per second follow from it.
constexpr CaptureFormat PcmFormat(std::uint16_t channels, std::uint32_t framesPerSecond,
                                  std::uint16_t bitsPerSample) {
  const auto frameBytes = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
  return CaptureFormat{
      .wFormatTag = WaveFormatPcm,
      .nChannels = channels,
      .nSamplesPerSec = framesPerSecond,
      .nAvgBytesPerSec = framesPerSecond * frameBytes,
      .nBlockAlign = frameBytes,
      .wBitsPerSample = bitsPerSample,
      .cbSize = 0,
  };
}

// The one format the meter records in: PCM, 2 channels (A then B), 48 000 frames per second,
// 16 bits per sample.
inline constexpr CaptureFormat MeterCaptureFormat = PcmFormat(2, 48000, 16);
static_assert(MeterCaptureFormat.nBlockAlign == BytesPerFrame,
              "the buffer evaluation reads the frames of the capture format");

// How long one buffer of FramesPerBuffer frames lasts, in microseconds (12.5 ms).
inline constexpr std::uint32_t BufferPeriodUsec =
    static_cast<std::uint32_t>(FramesPerBuffer) * 1'000'000u / MeterCaptureFormat.nSamplesPerSec;
static_assert(BufferPeriodUsec * MeterCaptureFormat.nSamplesPerSec ==
                  static_cast<std::uint32_t>(FramesPerBuffer) * 1'000'000u,
              "a buffer lasts a whole number of microseconds");

}  // namespace ppm
