// The true peak that interpolates only where a point could raise the reading, against the one that
// interpolates every point: each call's reading and the flush the same, bit for bit, on signals
// chosen to put peaks between the samples everywhere (full-scale sines near a quarter and a half of
// the rate, square waves, impulses, ITU-R BS.1770-4 Annex 2's quarter-rate sine 45 degrees off its
// crests), on random signals, and on constructions whose point lies just above, at or just below
// the bound that lets a region go uninterpolated. Fed in calls of many sizes, so that regions
// straddle the calls and the pieces inside one call.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "meter/levels/TruePeak.h"

namespace ppm {
namespace {

constexpr std::size_t Frames = 4800;

using Signal = std::vector<float>;  // frames of A then B

// Each frame's A and B from one function of the frame's number.
Signal Made(const std::function<std::pair<double, double>(std::size_t)>& at) {
  Signal s(2 * Frames);
  for (std::size_t k = 0; k < Frames; ++k) {
    const auto [a, b] = at(k);
    s[2 * k] = static_cast<float>(a);
    s[2 * k + 1] = static_cast<float>(b);
  }
  return s;
}

// A full-scale sine of frequency (Hz) at rate, starting at phase; B a third of a turn later.
Signal Sine(int rate, double frequency, double phase) {
  return Made([=](std::size_t k) {
    const double w = 2.0 * std::numbers::pi * frequency * static_cast<double>(k) / rate + phase;
    return std::pair{std::sin(w), std::sin(w + 2.0 * std::numbers::pi / 3.0)};
  });
}

// Samples as the meter feeds them: 16-bit steps, 1.0 for 32768.
Signal SixteenBit(Signal s) {
  for (float& x : s) x = std::nearbyint(std::clamp(x * 32768.0F, -32768.0F, 32767.0F)) / 32768.0F;
  return s;
}

struct Fed {
  std::vector<ChannelPeaks> Calls;
  ChannelPeaks Flushed;
};

// Calls of the sizes in `sizes` (frames, in turn) until the signal is done, then the flush.
Fed Feed(TruePeak& meter, const Signal& s, const std::vector<std::size_t>& sizes, double beat) {
  Fed fed;
  const std::span<const float> all(s);
  const std::size_t frames = s.size() / 2;
  std::size_t at = 0;
  for (std::size_t n = 0; at < frames; ++n) {
    const std::size_t take = std::min(sizes[n % sizes.size()], frames - at);
    fed.Calls.push_back(meter.Add(all.subspan(2 * at, 2 * take), beat));
    at += take;
  }
  fed.Flushed = meter.Flush();
  return fed;
}

bool Same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Capture buffers, single frames, odd sizes that cut regions anywhere, and calls longer than
// the pieces the windows hold.
const std::vector<std::vector<std::size_t>> CallSizes = {
    {600}, {1}, {7, 13, 1, 599}, {1200}, {1201, 5}, {2500}, {8, 9, 600, 1199}};
const std::vector<std::vector<std::size_t>> FewerCallSizes = {
    {600}, {7, 13, 1, 599}, {1201, 5}, {2500}};

// The shortcut reads what every point reads, call by call; with a level to beat, it reads the
// same where the peak beats it and no more than that level where it does not.
void ExpectSameReadings(const Signal& s, int rate, const std::string& name) {
  for (const std::vector<std::size_t>& sizes : FewerCallSizes) {
    for (const double beat : {0.0, 0.5, 0.999, 1.2}) {
      TruePeak every(SampleRate{rate}, TruePeak::Points::Every);
      TruePeak shortcut(SampleRate{rate});
      const Fed full = Feed(every, s, sizes, 0.0);
      const Fed fast = Feed(shortcut, s, sizes, beat);
      ASSERT_EQ(full.Calls.size(), fast.Calls.size());
      for (std::size_t n = 0; n < full.Calls.size(); ++n) {
        for (const auto& [f, q] : {std::pair{full.Calls[n].A, fast.Calls[n].A},
                                   std::pair{full.Calls[n].B, fast.Calls[n].B}}) {
          if (beat == 0.0 || f > beat) {
            ASSERT_TRUE(Same(f, q)) << name << ", call " << n << " of sizes starting "
                                    << sizes[0] << ", beat " << beat << ": every point reads " << f
                                    << ", the shortcut " << q;
          } else {
            ASSERT_LE(q, beat) << name << ", call " << n;
            ASSERT_LE(q, f) << name << ", call " << n;
          }
        }
      }
      EXPECT_TRUE(Same(full.Flushed.A, fast.Flushed.A) && Same(full.Flushed.B, fast.Flushed.B))
          << name;
    }
  }
}

struct Case {
  std::string Name;
  int Rate;
  std::function<Signal()> Make;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.Name; }

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (const int rate : {48000, 44100, 96000}) {
    const double quarter = rate / 4.0;
    const double half = rate / 2.0;
    const std::string at = std::to_string(rate);
    for (const double offset : {0.0, 0.5, 1.0, 7.0, 50.0, 333.0, -1.0, -29.0, -1000.0}) {
      for (const double phase : {0.0, std::numbers::pi / 4, 1.0}) {
        cases.push_back({"SineQuarterRate" + at + "Plus" + std::to_string(offset) + "Phase" +
                             std::to_string(phase),
                         rate, [=] { return Sine(rate, quarter + offset, phase); }});
      }
    }
    for (const double below : {0.5, 1.0, 10.0, 100.0, 700.0, 2500.0}) {
      cases.push_back({"SineHalfRate" + at + "Minus" + std::to_string(below), rate,
                       [=] { return Sine(rate, half - below, 0.3); }});
    }
  }
  // Square waves: at the half and the quarter of the rate, and the 997 Hz and 1 kHz of test
  // tones, full scale and, in B, 16-bit.
  for (const double period : {2.0, 4.0, 48.0, 48000.0 / 997.0, 7.3}) {
    cases.push_back({"Square" + std::to_string(period), 48000, [=] {
                       return SixteenBit(Made([=](std::size_t k) {
                         const double x = std::fmod(static_cast<double>(k), period) < period / 2
                                              ? 1.0
                                              : -1.0;
                         return std::pair{x, -0.8 * x};
                       }));
                     }});
  }
  // Impulses of either sign on silence, at the frames where calls and pieces meet.
  for (const std::size_t where : {0UL, 5UL, 6UL, 7UL, 599UL, 600UL, 601UL, 1199UL, 1200UL,
                                  1207UL, Frames - 1}) {
    cases.push_back({"Impulse" + std::to_string(where), 48000, [=] {
                       return Made([=](std::size_t k) {
                         return std::pair{k == where ? 1.0 : 0.0, k == where ? -0.25 : 0.0};
                       });
                     }});
  }
  // ITU-R BS.1770-4 Annex 2: a sine at a quarter of the rate 45 degrees off its crests, whose
  // samples read 3 dB below its crest, in bursts between silence; and the annex's 997 Hz.
  cases.push_back({"AnnexQuarterRateBursts", 48000, [] {
                     return Made([](std::size_t k) {
                       const double x = (k / 480) % 2 == 0
                                            ? std::sin(std::numbers::pi / 2 * static_cast<double>(k) +
                                                       std::numbers::pi / 4)
                                            : 0.0;
                       return std::pair{x, 0.5 * x};
                     });
                   }});
  cases.push_back({"Annex997Hz", 48000, [] { return Sine(48000, 997.0, 0.0); }});
  // Silence, a full-scale tone near a quarter of the rate, silence again: the calls of silence
  // after silence, which cost nothing, and the first calls after the sound.
  cases.push_back({"SilenceToneSilence", 48000, [] {
                     const Signal tone = Sine(48000, 12001.0, 0.2);
                     return Made([&](std::size_t k) {
                       return k >= 2000 && k < 3000 ? std::pair{static_cast<double>(tone[2 * k]),
                                                                static_cast<double>(tone[2 * k + 1])}
                                                    : std::pair{0.0, 0.0};
                     });
                   }});
  // Random: white noise at full scale, and low-passed noise in 16-bit steps under a swelling
  // envelope (programme-like: few loud frames), and noise stepping between very different levels.
  cases.push_back({"WhiteNoise", 48000, [] {
                     std::mt19937 random(1);
                     std::uniform_real_distribution<double> u(-1.0, 1.0);
                     return Made([&](std::size_t) { return std::pair{u(random), u(random)}; });
                   }});
  cases.push_back({"Programme", 48000, [] {
                     std::mt19937 random(2);
                     std::normal_distribution<double> n(0.0, 0.15);
                     double a = 0.0;
                     double b = 0.0;
                     return SixteenBit(Made([&](std::size_t k) {
                       const double swell = 0.3 + 0.7 * std::fabs(std::sin(k * 0.0007));
                       a += 0.3 * (n(random) - a);
                       b += 0.3 * (n(random) - b);
                       return std::pair{swell * a * 2.5, swell * b * 2.5};
                     }));
                   }});
  cases.push_back({"LevelSteps", 48000, [] {
                     std::mt19937 random(3);
                     std::uniform_real_distribution<double> u(-1.0, 1.0);
                     return Made([&](std::size_t k) {
                       const double level = std::pow(10.0, -static_cast<double>((k / 97) % 7));
                       return std::pair{level * u(random), 1e-38 * u(random)};
                     });
                   }});
  return cases;
}

class TruePeakShortcut : public testing::TestWithParam<Case> {};

TEST_P(TruePeakShortcut, ReadsWhatEveryPointReads) {
  ExpectSameReadings(GetParam().Make(), GetParam().Rate, GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Signals, TruePeakShortcut, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           std::string name;
                           for (const char c : info.param.Name) {
                             if (c == '-') name += 'm';
                             else if (c == '.') name += 'p';
                             else name += c;
                           }
                           return name;
                         });

// The worst case of the bound: a region whose samples all have the magnitude m and the signs of
// one point's weights, so that the point reaches m times the sum of their magnitudes, all but
// exactly the bound. A lone sample of 0.9 sets the reading to beat; m is chosen so that the point
// lies just above it, at it and just below it, at every offset from the regions' starts.
TEST(TruePeakShortcut, ReadsAPointJustAboveItsNeighboursBound) {
  for (int phase = 1; phase <= 3; ++phase) {
    // The signs of the 12 weights of this point, samples -5 to 6 around it: a sinc's lobes.
    std::array<float, TruePeak::Taps> pattern{};
    for (std::size_t k = 0; k < pattern.size(); ++k) {
      const double t = static_cast<double>(k) - 5.0 - phase / 4.0;
      pattern[k] = static_cast<int>(std::floor(std::fabs(t))) % 2 == 0 ? 1.0F : -1.0F;
    }
    // What the pattern at magnitude 1 reads: the gain the bound is built on.
    Signal alone(2 * 64, 0.0F);
    for (std::size_t k = 0; k < pattern.size(); ++k) alone[2 * (20 + k)] = pattern[k];
    TruePeak every(SampleRate{48000}, TruePeak::Points::Every);
    const double gain = std::max(every.Add(alone).A, every.Flush().A);
    ASSERT_GT(gain, 1.5) << "the pattern does not build the worst case";

    for (const double ratio : {1.0 + 1e-3, 1.0 + 1e-6, 1.0 + 1e-7, 1.0, 1.0 - 1e-7, 1.0 - 1e-3}) {
      const auto m = static_cast<float>(0.9 / gain * ratio);
      for (std::size_t offset = 0; offset < 24; ++offset) {
        Signal s(2 * 1400, 0.0F);
        s[2 * 100] = 0.9F;
        s[2 * 101 + 1] = 0.9F;
        for (std::size_t k = 0; k < pattern.size(); ++k) {
          s[2 * (300 + offset + k)] = m * pattern[k];
          s[2 * (300 + offset + k) + 1] = -m * pattern[k];
        }
        for (const std::vector<std::size_t>& sizes : CallSizes) {
          TruePeak full(SampleRate{48000}, TruePeak::Points::Every);
          TruePeak shortcut(SampleRate{48000});
          const Fed a = Feed(full, s, sizes, 0.0);
          const Fed b = Feed(shortcut, s, sizes, 0.0);
          for (std::size_t n = 0; n < a.Calls.size(); ++n) {
            ASSERT_TRUE(Same(a.Calls[n].A, b.Calls[n].A) && Same(a.Calls[n].B, b.Calls[n].B))
                << "phase " << phase << ", ratio " << ratio << ", offset " << offset << ", call "
                << n << ": " << a.Calls[n].A << " against " << b.Calls[n].A;
          }
        }
      }
    }
  }
}

// Primed from a past and dropping what is pending, the two read alike too.
TEST(TruePeakShortcut, ReadsWhatEveryPointReadsAfterPrimeAndDropPending) {
  const Signal loud = Sine(48000, 11999.0, 0.7);
  const std::span<const float> all(loud);
  TruePeak every(SampleRate{48000}, TruePeak::Points::Every);
  TruePeak shortcut(SampleRate{48000});
  for (TruePeak* meter : {&every, &shortcut}) meter->Prime(all.subspan(2 * 2000, 2 * 12));
  const auto both = [&](std::span<const float> frames) {
    const ChannelPeaks a = every.Add(frames);
    const ChannelPeaks b = shortcut.Add(frames);
    EXPECT_TRUE(Same(a.A, b.A) && Same(a.B, b.B)) << a.A << " against " << b.A;
  };
  both(all.subspan(2 * 2012, 2 * 600));
  for (TruePeak* meter : {&every, &shortcut}) meter->DropPending();
  both(all.subspan(2 * 2612, 2 * 3));
  both(all.subspan(2 * 2615, 2 * 600));
}

}  // namespace
}  // namespace ppm
