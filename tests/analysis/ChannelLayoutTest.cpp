// Which loudspeaker each channel feeds, and its weight in the loudness after ITU-R BS.1770-4
// (Table 3: 1.0 for the front and back channels, 1.41 for those between 60 and 120 degrees off
// the front, none for the LFE): from the count alone, and from a channel map.
#include "app/analysis/ChannelLayout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace ppm {
namespace {

using W = LoudnessWeight;
using enum Speaker;

struct LayoutCase {
  const char* Name;
  int Channels;
  std::vector<Speaker> Map;  // empty: no map
  std::string Layout;
  bool FromFile;
  std::vector<std::string> Names;
  std::vector<LoudnessWeight> Weights;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Name; }

class ChannelLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(ChannelLayouts, NameAndWeighEachChannel) {
  const LayoutCase& c = GetParam();
  const ChannelLayout layout = LayoutOf(c.Channels, c.Map);
  EXPECT_EQ(layout.Name, c.Layout);
  EXPECT_EQ(layout.FromFile, c.FromFile);
  std::vector<std::string> names;
  for (const LayoutChannel& channel : layout.Channels) names.push_back(channel.Name);
  EXPECT_EQ(names, c.Names);
  EXPECT_EQ(WeightsOf(layout), c.Weights);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ChannelLayouts,
    testing::Values(
        LayoutCase{"Mono", 1, {}, "1.0", false, {"M"}, {W::Full}},
        LayoutCase{"Stereo", 2, {}, "2.0", false, {"L", "R"}, {W::Full, W::Full}},
        LayoutCase{"Three", 3, {}, "3.0", false, {"L", "R", "C"}, {W::Full, W::Full, W::Full}},
        LayoutCase{"Quad",
                   4,
                   {},
                   "4.0",
                   false,
                   {"L", "R", "Ls", "Rs"},
                   {W::Full, W::Full, W::Surround, W::Surround}},
        LayoutCase{"FivePointOne",
                   6,
                   {},
                   "5.1",
                   false,
                   {"L", "R", "C", "LFE", "Ls", "Rs"},
                   {W::Full, W::Full, W::Full, W::Excluded, W::Surround, W::Surround}},
        // 7.1 in the WAVE order: the back pair counts with 1, the side pair is the surrounds.
        LayoutCase{"SevenPointOne",
                   8,
                   {},
                   "7.1",
                   false,
                   {"L", "R", "C", "LFE", "Lb", "Rb", "Ls", "Rs"},
                   {W::Full, W::Full, W::Full, W::Excluded, W::Full, W::Full, W::Surround,
                    W::Surround}},
        // A count with no usual order: named by number, each of the weight 1.
        LayoutCase{"Seven",
                   7,
                   {},
                   "unknown",
                   false,
                   {"Ch1", "Ch2", "Ch3", "Ch4", "Ch5", "Ch6", "Ch7"},
                   std::vector<LoudnessWeight>(7, W::Full)},
        // A map in another order; its side pair alone is the surrounds, as a back pair alone is.
        LayoutCase{"MapCentreFirst",
                   6,
                   {Centre, Left, Right, SideLeft, SideRight, Lfe},
                   "5.1",
                   true,
                   {"C", "L", "R", "Ls", "Rs", "LFE"},
                   {W::Full, W::Full, W::Full, W::Surround, W::Surround, W::Excluded}},
        LayoutCase{"MapThreePointOne",
                   4,
                   {Left, Right, Centre, Lfe},
                   "3.1",
                   true,
                   {"L", "R", "C", "LFE"},
                   {W::Full, W::Full, W::Full, W::Excluded}},
        // A map that names a loudspeaker twice, or is of another length, is no map.
        LayoutCase{"MapTwiceLeft",
                   2,
                   {Left, Left},
                   "2.0",
                   false,
                   {"L", "R"},
                   {W::Full, W::Full}},
        LayoutCase{"MapTooShort",
                   3,
                   {Left, Right},
                   "3.0",
                   false,
                   {"L", "R", "C"},
                   {W::Full, W::Full, W::Full}},
        // A speaker the map names but no table knows counts with 1 and leaves the layout unknown.
        LayoutCase{"MapUnknown",
                   3,
                   {Left, Right, Unknown},
                   "unknown",
                   true,
                   {"L", "R", "Ch3"},
                   {W::Full, W::Full, W::Full}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace ppm
