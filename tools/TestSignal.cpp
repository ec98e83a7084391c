// Writes a test signal for the meter to standard output as raw 16-bit little-endian stereo at
// 48 000 frames per second, the format the meter records. Used by the end-to-end test, the
// headless demonstration and the whole-program measurement, played with pacat into a null sink.
//
//   ppm-test-signal square <amplitudeA> <amplitudeB> <seconds>
//       A square wave of 1 kHz on both channels, in phase: every sample is +amplitude or
//       -amplitude, so every buffer's quasi-peak is the same wherever the buffer starts.
//   ppm-test-signal tone <frequency> <dBFS> <seconds>
//       A sine of the given frequency in Hz and peak level in dB relative to full scale (32768) on
//       both channels, in phase, starting at its zero crossing.
//   ppm-test-signal programme <seconds>
//       Tone bursts at known levels on A and B in turn, one of them close to full scale, with a
//       moving level between them, like programme material.
//   ppm-test-signal silence <seconds>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/FrameEncoder.h"

namespace {

constexpr int FramesPerSecond = 48000;

void PutFrame(std::vector<std::byte>& out, int a, int b) {
  const std::size_t frame = out.size() / ppm::BytesPerFrame;
  out.resize(out.size() + ppm::BytesPerFrame);
  ppm::test::PutFrame(out, frame, static_cast<std::int16_t>(a), static_cast<std::int16_t>(b));
}

bool Flush(std::vector<std::byte>& out) {
  const bool ok = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  out.clear();
  return ok;
}

int Square(int amplitudeA, int amplitudeB, double seconds) {
  std::vector<std::byte> out;
  const long frames = std::lround(seconds * FramesPerSecond);
  for (long frame = 0; frame < frames; ++frame) {
    // 24 frames high, 24 low: 1 kHz.
    const int sign = (frame / 24) % 2 == 0 ? 1 : -1;
    PutFrame(out, sign * amplitudeA, sign * amplitudeB);
    if (out.size() >= 65536 && !Flush(out)) return 1;
  }
  return Flush(out) ? 0 : 1;
}

int Tone(double frequency, double levelDb, double seconds) {
  std::vector<std::byte> out;
  const double amplitude = 32768.0 * std::pow(10.0, levelDb / 20.0);
  const long frames = std::lround(seconds * FramesPerSecond);
  for (long frame = 0; frame < frames; ++frame) {
    const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(frame) / FramesPerSecond;
    const long sample = std::clamp(std::lround(amplitude * std::sin(phase)), -32768L, 32767L);
    PutFrame(out, static_cast<int>(sample), static_cast<int>(sample));
    if (out.size() >= 65536 && !Flush(out)) return 1;
  }
  return Flush(out) ? 0 : 1;
}

int Programme(double seconds) {
  // Peak amplitudes of the bursts (A, B), one per half second; 32000 lights the lamps.
  constexpr std::array<std::array<int, 2>, 8> Bursts{{{8000, 2000},
                                                      {2000, 8000},
                                                      {16000, 4000},
                                                      {4000, 16000},
                                                      {32000, 1000},
                                                      {1000, 32000},
                                                      {500, 500},
                                                      {12000, 12000}}};
  std::vector<std::byte> out;
  const long frames = std::lround(seconds * FramesPerSecond);
  const long burstFrames = FramesPerSecond / 2;
  for (long frame = 0; frame < frames; ++frame) {
    const auto& burst = Bursts[static_cast<size_t>((frame / burstFrames) % Bursts.size())];
    const long inBurst = frame % burstFrames;
    // A 400 ms tone, then 100 ms of quiet for the needles to fall.
    const double gate = inBurst < burstFrames * 4 / 5 ? 1.0 : 0.0;
    const double phaseA = 2.0 * std::numbers::pi * 440.0 * frame / FramesPerSecond;
    const double phaseB = 2.0 * std::numbers::pi * 660.0 * frame / FramesPerSecond;
    PutFrame(out, static_cast<int>(std::lround(gate * burst[0] * std::sin(phaseA))),
             static_cast<int>(std::lround(gate * burst[1] * std::sin(phaseB))));
    if (out.size() >= 65536 && !Flush(out)) return 1;
  }
  return Flush(out) ? 0 : 1;
}

int Usage() {
  std::fputs(
      "usage: ppm-test-signal square <amplitudeA> <amplitudeB> <seconds>\n"
      "       ppm-test-signal tone <frequency> <dBFS> <seconds>\n"
      "       ppm-test-signal programme <seconds>\n"
      "       ppm-test-signal silence <seconds>\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) return Usage();
  const std::string mode = argv[1];
  if (mode == "square" && argc == 5) {
    const int a = std::atoi(argv[2]);
    const int b = std::atoi(argv[3]);
    if (a < 0 || a > 32767 || b < 0 || b > 32767) return Usage();
    return Square(a, b, std::atof(argv[4]));
  }
  if (mode == "tone" && argc == 5) {
    const double frequency = std::atof(argv[2]);
    const double levelDb = std::atof(argv[3]);
    if (!(frequency > 0.0 && frequency < FramesPerSecond / 2.0) || !(levelDb <= 0.0)) return Usage();
    return Tone(frequency, levelDb, std::atof(argv[4]));
  }
  if (mode == "programme" && argc == 3) return Programme(std::atof(argv[2]));
  if (mode == "silence" && argc == 3) return Square(0, 0, std::atof(argv[2]));
  return Usage();
}
