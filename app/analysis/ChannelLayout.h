#pragma once
// Which loudspeaker each of a sound file's channels feeds, and so its name in the reports and its
// weight in the loudness (ITU-R BS.1770-4): from the file's own channel map where it has one (a
// WAVE_FORMAT_EXTENSIBLE mask, a CAF channel layout), otherwise the usual order for the count.
//
//   channels  without a map
//   1         M (mono)
//   2         L R
//   3         L R C
//   4         L R Ls Rs
//   5         L R C Ls Rs
//   6         L R C LFE Ls Rs             (5.1)
//   8         L R C LFE Lb Rb Ls Rs       (7.1, the WAVE order: the back pair before the sides)
//   others    Ch1 Ch2 ... each of the weight 1, the layout "unknown"
//
// Weights: L, R, C, the back channels (Lb, Rb at 135 to 150 degrees, Cb at 180) and the height
// channels 1; the surround channels (Ls, Rs at 90 to 110 degrees) 1.41; LFE left out. Where a map holds both a back pair and a side pair, the sides are the
// surrounds and the backs count with 1, as 7.1 has them; a back pair alone is 5.1's surrounds.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "meter/levels/ProgrammeLoudness.h"

namespace ppm {

// A loudspeaker a channel map can name.
enum class Speaker {
  Mono,
  Left,
  Right,
  Centre,
  Lfe,
  BackLeft,
  BackRight,
  BackCentre,
  SideLeft,
  SideRight,
  LeftOfCentre,
  RightOfCentre,
  Height,  // any loudspeaker above the listener
  Unknown,
};

struct LayoutChannel {
  std::string Name;  // "L", "Ls", "LFE", "Ch7"
  LoudnessWeight Weight = LoudnessWeight::Full;
};

struct ChannelLayout {
  std::string Name;        // "2.0", "5.1", "3.1", "unknown"
  bool FromFile = false;   // read from the file's channel map, not assumed from the count
  std::vector<LayoutChannel> Channels;
};

// The layout of a file of `channels` channels; map holds the file's speakers in channel order, or
// is empty for a file without a map (a map of another length, or naming a speaker twice, counts
// as none).
ChannelLayout LayoutOf(std::int32_t channels, std::span<const Speaker> map);

// The channels' weights, in order.
std::vector<LoudnessWeight> WeightsOf(const ChannelLayout& layout);

}  // namespace ppm
