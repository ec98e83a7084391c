// Surround files through `ppm-meter --analyse`: the loudness of every channel with the weights of
// ITU-R BS.1770-4 (Table 3: L, R, C 1.0; Ls, Rs 1.41; LFE left out), the layout read from the
// file's channel map or assumed from its count, each channel's peaks, the dials' pair, and where
// the peaks, the loudest windows and the overs lie.
//
// The loudness case is EBU Tech 3341's test signal 6 (Tech 3341, Table 1 of the minimum-
// requirement signals: a 1 kHz sine of 20 s on L, R, C, Ls and Rs at -28, -28, -24, -30 and
// -30 dBFS, which reads -23.0 +-0.1 LUFS), written here from that recipe as 5.0 and as 5.1 (the
// LFE silent), in the usual order and in orders that only a channel map states.
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>

#include "tests/analysis/AnalyseRun.h"

namespace ppm::test {
namespace {

const QString Analyse = QStringLiteral("--analyse");

// Test signal 6's level of each loudspeaker, in dBFS; nothing for the silent LFE.
struct Speaker {
  const char* Name;
  std::optional<double> Dbfs;
};

struct LayoutCase {
  const char* Name;
  QStringList Format;             // the writer's options for the file's kind and map
  std::vector<Speaker> Channels;  // in the file's order
  const char* Layout;             // as the report names it
  bool FromFile;                  // read from a channel map
  QStringList LoudnessChannels;   // the channels the loudness counts, in order
  QStringList DialChannels;       // the front pair, wherever it lies
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Name; }

// The writer's --gains: each channel's level against the segment's -28 dBFS, 0 for silence.
QString Gains(const std::vector<Speaker>& channels) {
  QStringList gains;
  for (const Speaker& speaker : channels) {
    gains << (speaker.Dbfs ? QString::number(std::pow(10.0, (*speaker.Dbfs + 28.0) / 20.0), 'g', 12)
                           : QStringLiteral("0"));
  }
  return gains.join(QLatin1Char(','));
}

class AnalyseSurround : public AnalyseRunTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(AnalyseSurround, Tech3341Signal6ReadsMinus23) {
  const LayoutCase& c = GetParam();
  const QString path = Sound(
      QString::fromLatin1(c.Name) + (c.Format.contains(QStringLiteral("caf")) ? ".caf" : ".wav"),
      c.Format + QStringList{QStringLiteral("--channels"), QString::number(c.Channels.size()),
                             QStringLiteral("--gains"), Gains(c.Channels),
                             QStringLiteral("sine:1000:-28:20")});
  const QJsonObject analysis = Json(path);
  const JsonLoudness loudness = Loudness(analysis);
  ASSERT_TRUE(loudness.IntegratedLufs.has_value());
  EXPECT_NEAR(*loudness.IntegratedLufs, -23.0, 0.1);
  EXPECT_NEAR(*loudness.MomentaryMaxLufs, -23.0, 0.1);
  EXPECT_NEAR(*loudness.ShortTermMaxLufs, -23.0, 0.1);
  // The loudest channel's crest, C's.
  EXPECT_NEAR(*loudness.TruePeakDbtp, -24.0, 0.05);

  EXPECT_EQ(analysis.value(QStringLiteral("channels")).toInt(), c.Channels.size());
  EXPECT_EQ(analysis.value(QStringLiteral("layout")).toString(), QString::fromLatin1(c.Layout));
  EXPECT_EQ(analysis.value(QStringLiteral("layout_from_file")).toBool(), c.FromFile);
  EXPECT_EQ(analysis.value(QStringLiteral("loudness_channels")).toVariant().toStringList(),
            c.LoudnessChannels);
  EXPECT_EQ(analysis.value(QStringLiteral("dial_channels")).toVariant().toStringList(),
            c.DialChannels);
  // The dials on the front pair: L and R at -28 dBFS wherever they lie in the file.
  for (const int dial : {0, 1}) {
    ASSERT_TRUE(Dial(analysis, dial).SamplePeak.has_value());
    EXPECT_NEAR(*Dial(analysis, dial).SamplePeak, -28.0, 0.01);
  }
  // Each channel's own peaks, in the file's order.
  const QJsonArray levels = analysis.value(QStringLiteral("channel_levels")).toArray();
  ASSERT_EQ(levels.size(), c.Channels.size());
  for (std::size_t k = 0; k < c.Channels.size(); ++k) {
    const QJsonObject level = levels.at(static_cast<qsizetype>(k)).toObject();
    EXPECT_EQ(level.value(QStringLiteral("name")).toString(),
              QString::fromLatin1(c.Channels[k].Name));
    const std::optional<double> sample = Figure(level, "sample_peak_dbfs");
    const std::optional<double> truePeak = Figure(level, "true_peak_dbtp");
    ASSERT_EQ(sample.has_value(), c.Channels[k].Dbfs.has_value()) << c.Channels[k].Name;
    if (!sample) continue;
    EXPECT_NEAR(*sample, *c.Channels[k].Dbfs, 0.01) << c.Channels[k].Name;
    EXPECT_NEAR(*truePeak, *c.Channels[k].Dbfs, 0.05) << c.Channels[k].Name;
  }
}

std::vector<LayoutCase> LayoutCases() {
  const QStringList wavex{QStringLiteral("--format"), QStringLiteral("wavex")};
  const QStringList caf{QStringLiteral("--format"), QStringLiteral("caf")};
  const QStringList five{QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("C"),
                         QStringLiteral("Ls"), QStringLiteral("Rs")};
  const QStringList front{QStringLiteral("L"), QStringLiteral("R")};
  return {
      {"FivePointZeroInTheUsualOrder",
       {},
       {{"L", -28}, {"R", -28}, {"C", -24}, {"Ls", -30}, {"Rs", -30}},
       "5.0",
       false,
       five,
       front},
      {"FivePointOneInTheUsualOrder",
       {},
       {{"L", -28}, {"R", -28}, {"C", -24}, {"LFE", {}}, {"Ls", -30}, {"Rs", -30}},
       "5.1",
       false,
       five,
       front},
      // WAVE_FORMAT_EXTENSIBLE's mask 0x60F: L R C LFE and the side pair as the surrounds.
      {"FivePointOneWithASidePairInTheMask",
       wavex + QStringList{QStringLiteral("--mask"), QStringLiteral("60F")},
       {{"L", -28}, {"R", -28}, {"C", -24}, {"LFE", {}}, {"Ls", -30}, {"Rs", -30}},
       "5.1",
       true,
       five,
       front},
      // A CAF layout in another order, C first and the LFE last: read as the usual order it would
      // take C for L, the surrounds for C and LFE, and the LFE's silence for Rs.
      {"FivePointOneCentreFirstInTheMap",
       caf + QStringList{QStringLiteral("--map"), QStringLiteral("C,L,R,Ls,Rs,LFE")},
       {{"C", -24}, {"L", -28}, {"R", -28}, {"Ls", -30}, {"Rs", -30}, {"LFE", {}}},
       "5.1",
       true,
       {QStringLiteral("C"), QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("Ls"),
        QStringLiteral("Rs")},
       front},
  };
}

INSTANTIATE_TEST_SUITE_P(Layouts, AnalyseSurround, testing::ValuesIn(LayoutCases()),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.Name);
                         });

// A mask that says what the count alone would not: four channels are quad (L R Ls Rs) unless a
// mask makes them L R C LFE (0x0F). Of test signal 6's L, R and C with -20 dBFS on the fourth, the
// mask's layout reads 10 lg(2 * 10^-2.8 + 10^-2.4) - 10 lg 2 = -24.47 LUFS, the LFE left out; as
// quad the fourth would count as a surround at 1.41.
TEST_F(AnalyseSurround, AChannelMaskSetsTheLayout) {
  const auto gains = [](double c, double fourth) {
    return QStringLiteral("1,1,%1,%2")
        .arg(std::pow(10.0, (c + 28.0) / 20.0), 0, 'g', 12)
        .arg(std::pow(10.0, (fourth + 28.0) / 20.0), 0, 'g', 12);
  };
  const QStringList signal{QStringLiteral("--channels"), QStringLiteral("4"),
                           QStringLiteral("--gains"), gains(-24, -20),
                           QStringLiteral("sine:1000:-28:10")};
  const QJsonObject masked = Json(Sound(
      QStringLiteral("masked.wav"),
      QStringList{QStringLiteral("--format"), QStringLiteral("wavex"), QStringLiteral("--mask"),
                  QStringLiteral("F")} +
          signal));
  EXPECT_EQ(masked.value(QStringLiteral("layout")).toString(), QStringLiteral("3.1"));
  const double expected = 10.0 * std::log10(2.0 * std::pow(10.0, -2.8) + std::pow(10.0, -2.4)) -
                          10.0 * std::log10(2.0);
  ASSERT_TRUE(Loudness(masked).IntegratedLufs.has_value());
  EXPECT_NEAR(*Loudness(masked).IntegratedLufs, expected, 0.1);

  const QJsonObject quad = Json(Sound(QStringLiteral("quad.wav"), signal));
  EXPECT_EQ(quad.value(QStringLiteral("layout")).toString(), QStringLiteral("4.0"));
  EXPECT_EQ(quad.value(QStringLiteral("loudness_channels")).toVariant().toStringList(),
            (QStringList{QStringLiteral("L"), QStringLiteral("R"), QStringLiteral("Ls"),
                         QStringLiteral("Rs")}));
  const double asQuad =
      10.0 * std::log10(2.0 * std::pow(10.0, -2.8) + 1.41 * std::pow(10.0, -2.4) +
                        1.41 * std::pow(10.0, -2.0)) -
      10.0 * std::log10(2.0);
  ASSERT_TRUE(Loudness(quad).IntegratedLufs.has_value());
  EXPECT_NEAR(*Loudness(quad).IntegratedLufs, asQuad, 0.1);
}

// --pair puts the dials on any two channels, counted from 1; the loudness stays every channel's.
TEST_F(AnalyseSurround, ThePairChoosesTheDialsChannels) {
  const QString path = Sound(QStringLiteral("six.wav"),
                             {QStringLiteral("--channels"), QStringLiteral("6"),
                              QStringLiteral("--gains"), QStringLiteral("1,0.5,0.25,0,0.125,1"),
                              QStringLiteral("sine:1000:-6:4")});
  const QJsonObject front = Json(path);
  const QJsonObject chosen = Json(path, {QStringLiteral("--pair"), QStringLiteral("3,5")});
  EXPECT_EQ(chosen.value(QStringLiteral("dial_channels")).toVariant().toStringList(),
            (QStringList{QStringLiteral("C"), QStringLiteral("Ls")}));
  // C at a quarter of -6 dBFS, Ls at an eighth: -18.04 and -24.06 dBFS.
  EXPECT_NEAR(*Dial(chosen, 0).SamplePeak, -6.0 + 20.0 * std::log10(0.25), 0.01);
  EXPECT_NEAR(*Dial(chosen, 1).SamplePeak, -6.0 + 20.0 * std::log10(0.125), 0.01);
  EXPECT_EQ(Loudness(chosen).IntegratedLufs, Loudness(front).IntegratedLufs);

  const ProgramRun table = Run({Analyse, path, QStringLiteral("--pair"), QStringLiteral("3,5")});
  EXPECT_TRUE(table.Output.contains(QStringLiteral("\nDials' pair  C and Ls (channels 3 and 5)\n")))
      << table.Output.toStdString();
  EXPECT_TRUE(table.Output.contains(QStringLiteral("\nCorrelation, C and Ls (channels 3 and 5)\n")))
      << table.Output.toStdString();

  // A channel the file does not have: a failure naming it; no channel number: a usage error.
  const ProgramRun beyond = Run({Analyse, path, QStringLiteral("--pair"), QStringLiteral("1,7")});
  EXPECT_EQ(beyond.ExitStatus, 1);
  EXPECT_EQ(beyond.Errors,
            QStringLiteral("ppm-meter: %1: the dials' pair 1,7 names channel 7, but the file has "
                           "6 channels\n")
                .arg(path));
  for (const char* wrong : {"0,1", "1", "1,2,3", "a,b"}) {
    const ProgramRun usage =
        Run({Analyse, path, QStringLiteral("--pair"), QString::fromLatin1(wrong)});
    EXPECT_EQ(usage.ExitStatus, 2) << wrong;
    EXPECT_TRUE(usage.Errors.contains(QStringLiteral("--pair takes two channel numbers")))
        << wrong << ": " << usage.Errors.toStdString();
  }
}

// A run of several files writes a line a file, each with its channel count and layout once: a
// 5.1 file's from its channels' names, a stereo file's too.
TEST_F(AnalyseSurround, EachLineOfSeveralFilesNamesItsLayoutOnce) {
  const QString surround = Sound(QStringLiteral("six.wav"),
                                 {QStringLiteral("--channels"), QStringLiteral("6"),
                                  QStringLiteral("sine:1000:-20:1")});
  const QString stereo = Sound(QStringLiteral("two.wav"), {QStringLiteral("sine:1000:-20:1")});
  const ProgramRun run = Run({Analyse, surround, stereo, QStringLiteral("--json")});
  EXPECT_EQ(run.ExitStatus, 0) << run.Errors.toStdString();
  const QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << run.Output.toStdString();
  const QStringList layouts{QStringLiteral("5.1"), QStringLiteral("2.0")};
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(lines[k].count(QStringLiteral("\"layout\": ")), 1) << lines[k].toStdString();
    EXPECT_EQ(lines[k].count(QStringLiteral("\"channels\": ")), 1) << lines[k].toStdString();
    const QJsonObject line = QJsonDocument::fromJson(lines[k].toUtf8()).object();
    EXPECT_EQ(line.value(QStringLiteral("layout")).toString(), layouts[k]);
    EXPECT_EQ(line.value(QStringLiteral("channels")).toInt(), 6 - 4 * k);
  }
}

// ---------------------------------------------------------------------------------------------
// Where things happen, in seconds of the file.

// Tech 3341 case 1's tone at -23 dBFS for 6 s, with a burst 10 dB louder of 0.2 s at 3 s: the
// highest true peak is the burst's first crest, a quarter period into it; the loudest 400 ms
// window is one that holds the whole burst, ending from 3.2 to 3.4 s; the loudest 3 s window
// ends from 3.2 to 6.0 s, the burst whole within it.
TEST_F(AnalyseSurround, TheLoudestMomentsReadTheirTimes) {
  const QString path = Sound(QStringLiteral("burst.wav"), {QStringLiteral("sine:1000:-23:3"),
                                                           QStringLiteral("sine:1000:-13:0.2"),
                                                           QStringLiteral("sine:1000:-23:3")});
  const QJsonObject times = Json(path).value(QStringLiteral("times")).toObject();
  const std::optional<double> peak = Figure(times, "true_peak_s");
  const std::optional<double> momentary = Figure(times, "momentary_max_s");
  const std::optional<double> shortTerm = Figure(times, "short_term_max_s");
  ASSERT_TRUE(peak && momentary && shortTerm);
  EXPECT_NEAR(*peak, 3.00025, 0.0015);
  EXPECT_GE(*momentary, 3.2 - 1e-9);
  EXPECT_LE(*momentary, 3.4 + 1e-9);
  EXPECT_GE(*shortTerm, 3.2 - 1e-9);
  EXPECT_LE(*shortTerm, 6.0 + 1e-9);

  const ProgramRun table = Run({Analyse, path});
  EXPECT_TRUE(table.Output.contains(QStringLiteral("\nHighest true peak    3.000 s\n")))
      << table.Output.toStdString();
}

// Twelve 20 ms bursts over the sample-peak lamps, one a second from 1 s: twelve overs, the first
// ten of them listed, each at the start of the 12.5 ms buffer that held its burst's start.
TEST_F(AnalyseSurround, EachOverReadsItsTime) {
  QStringList sound{QStringLiteral("silence:1")};
  for (int burst = 0; burst < 12; ++burst) {
    sound << QStringLiteral("sine:1000:-0.5:0.02") << QStringLiteral("silence:0.98");
  }
  const QString path = Sound(QStringLiteral("overs.wav"), sound);
  const QJsonObject analysis = Json(path, {QStringLiteral("--lamps"), QStringLiteral("sample")});
  for (const int dial : {0, 1}) {
    EXPECT_EQ(Dial(analysis, dial).Overs, 12);
    const QJsonArray at = analysis.value(QStringLiteral("dials"))
                              .toArray()
                              .at(dial)
                              .toObject()
                              .value(QStringLiteral("overs_s"))
                              .toArray();
    ASSERT_EQ(at.size(), 10);
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(at.at(k).toDouble(), 1.0 + k, 1e-9) << k;
  }
  const ProgramRun table =
      Run({Analyse, path, QStringLiteral("--lamps"), QStringLiteral("sample")});
  EXPECT_TRUE(table.Output.contains(
      QStringLiteral("\nOvers on A              12 at 1.000, 2.000, 3.000, 4.000, 5.000, 6.000, "
                     "7.000, 8.000, 9.000, 10.000 s, the first 10\n")))
      << table.Output.toStdString();
}

}  // namespace
}  // namespace ppm::test
