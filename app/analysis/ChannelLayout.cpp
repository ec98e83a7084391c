#include "app/analysis/ChannelLayout.h"

#include <algorithm>

namespace ppm {

namespace {

bool Holds(std::span<const Speaker> map, Speaker speaker) {
  return std::find(map.begin(), map.end(), speaker) != map.end();
}

// The usual order for a count, where there is one; empty otherwise.
std::vector<Speaker> UsualOrder(std::int32_t channels) {
  using enum Speaker;
  switch (channels) {
    case 1:
      return {Mono};
    case 2:
      return {Left, Right};
    case 3:
      return {Left, Right, Centre};
    case 4:
      return {Left, Right, BackLeft, BackRight};
    case 5:
      return {Left, Right, Centre, BackLeft, BackRight};
    case 6:
      return {Left, Right, Centre, Lfe, BackLeft, BackRight};
    case 8:
      return {Left, Right, Centre, Lfe, BackLeft, BackRight, SideLeft, SideRight};
    default:
      return {};
  }
}

// A map that names each speaker once, one per channel; Unknown and Height may repeat.
bool Usable(std::int32_t channels, std::span<const Speaker> map) {
  if (map.size() != static_cast<std::size_t>(channels)) return false;
  for (std::size_t k = 0; k < map.size(); ++k) {
    if (map[k] == Speaker::Unknown || map[k] == Speaker::Height) continue;
    if (std::count(map.begin(), map.end(), map[k]) > 1) return false;
  }
  return true;
}

// "Ch7" for the channel of index 6. Appended rather than `prefix + std::to_string(...)`, which
// GCC 12 warns of wrongly (-Wrestrict) once inlined.
std::string Numbered(const char* prefix, std::size_t index) {
  std::string name = prefix;
  name += std::to_string(index + 1);
  return name;
}

LayoutChannel ChannelOf(Speaker speaker, bool sidesToo, std::size_t index) {
  using enum Speaker;
  using W = LoudnessWeight;
  switch (speaker) {
    case Mono:
      return {"M", W::Full};
    case Left:
      return {"L", W::Full};
    case Right:
      return {"R", W::Full};
    case Centre:
      return {"C", W::Full};
    case Lfe:
      return {"LFE", W::Excluded};
    // The back pair is 5.1's surrounds, unless a side pair takes that place (7.1).
    case BackLeft:
      return sidesToo ? LayoutChannel{"Lb", W::Full} : LayoutChannel{"Ls", W::Surround};
    case BackRight:
      return sidesToo ? LayoutChannel{"Rb", W::Full} : LayoutChannel{"Rs", W::Surround};
    case BackCentre:
      return {"Cb", W::Full};
    case SideLeft:
      return {"Ls", W::Surround};
    case SideRight:
      return {"Rs", W::Surround};
    case LeftOfCentre:
      return {"Lc", W::Full};
    case RightOfCentre:
      return {"Rc", W::Full};
    case Height:
      return {Numbered("H", index), W::Full};
    case Unknown:
      break;
  }
  return {Numbered("Ch", index), W::Full};
}

}  // namespace

ChannelLayout LayoutOf(std::int32_t channels, std::span<const Speaker> map) {
  ChannelLayout layout;
  layout.FromFile = Usable(channels, map);
  const std::vector<Speaker> usual = UsualOrder(channels);
  std::vector<Speaker> speakers(map.begin(), map.end());
  if (!layout.FromFile) {
    speakers = usual;
    if (speakers.empty())
      speakers.assign(static_cast<std::size_t>(std::max(channels, 0)), Speaker::Unknown);
  }
  const bool sidesToo = Holds(speakers, Speaker::SideLeft) || Holds(speakers, Speaker::SideRight);
  int full = 0;
  int lfe = 0;
  bool known = true;
  for (std::size_t k = 0; k < speakers.size(); ++k) {
    layout.Channels.push_back(ChannelOf(speakers[k], sidesToo, k));
    if (speakers[k] == Speaker::Unknown) known = false;
    (speakers[k] == Speaker::Lfe ? lfe : full) += 1;
  }
  // The main channels and the LFE: "1.0" mono, "2.0" stereo, "5.1".
  layout.Name = !known ? "unknown" : std::to_string(full) + "." + std::to_string(lfe);
  return layout;
}

std::vector<LoudnessWeight> WeightsOf(const ChannelLayout& layout) {
  std::vector<LoudnessWeight> weights;
  for (const LayoutChannel& channel : layout.Channels) weights.push_back(channel.Weight);
  return weights;
}

}  // namespace ppm
