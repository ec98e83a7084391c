#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>
#include <array>
#include <optional>

#include "app/Version.h"
#include "app/analysis/PictureFile.h"
#include "capture/SoundSources.h"
#include "core/Calibration.h"
#include "core/MeterKind.h"

namespace ppm {
namespace {

// QGuiApplication's and the X11 platform's own options, as Qt documents them. The first take a
// value, the others none; each is accepted here and left in place for QApplication to take.
const char* const QtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
    "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display", "name",
    "geometry", "title", "visual", "qmljsdebugger"};
const char* const QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString Usage() {
  return QStringLiteral(
      "Usage: ppm-meter [options]\n"
      "A stereo peak programme meter: the level of the sound input on two needle dials.\n"
      "\n"
      "Options:\n"
      "  -h, --help           Print this help and exit.\n"
      "  -v, --version        Print the version and exit.\n"
      "  --source NAME        Meter this source for this run: a source's name,\n"
      "                       @DEFAULT_SOURCE@ (the default input) or\n"
      "                       @DEFAULT_MONITOR@ (what the computer plays).\n"
      "  --list-sources       Print each source's name and description, and exit.\n"
      "  --instance NAME      Run a meter of this name beside others, with its own\n"
      "                       settings (Korvane-NAME.conf); NAME is letters, digits,\n"
      "                       '-' and '_'. Two meters, for example:\n"
      "                         ppm-meter --instance mic &\n"
      "                         ppm-meter --instance play &\n"
      "                       then choose Playback in the second one's settings.\n"
      "  --analyse PATH...    Meter sound files without a window: files, folders\n"
      "                       (walked for every sound file in them, by name), or -\n"
      "                       for standard input (a WAV or Ogg stream; FLAC needs a\n"
      "                       file). Formats: what libsndfile reads (WAV, AIFF,\n"
      "                       FLAC, Ogg Vorbis and Opus, MP3 and more); not AAC or\n"
      "                       MP4. Prints each dial's sample peak, true peak,\n"
      "                       highest reading and how often its over lamp lit,\n"
      "                       the file's loudness (EBU R 128): integrated, range,\n"
      "                       highest momentary and short-term, true peak, and its\n"
      "                       stereo correlation; of several files a row each and\n"
      "                       the loudness of all as one programme. The choices\n"
      "                       below default to a first start's:\n"
      "    --meter bbc|bbc-iia|ebu|din|nordic|vu\n"
      "                       Which meter: its face and the ballistics that\n"
      "                       move its needles.\n"
      "    --ballistics classic|iec-iia\n"
      "                       The BBC meter's ballistics (--meter bbc or\n"
      "                       bbc-iia).\n"
      "    --calibration DB   The level in dBFS that reads the face's alignment\n"
      "                       mark: BBC 4, EBU and Nordic TEST, DIN -9, VU 0\n"
      "                       (else -12).\n"
      "    --dials ab|ms6|ms3\n"
      "                       A and B (the default), or M and S by the -6 dB\n"
      "                       or the -3 dB law.\n"
      "    --lamps sample|true\n"
      "                       What the over lamps look at: the sample peak\n"
      "                       or the true peak.\n"
      "    --pair N,M         The channels the dials meter, counted from 1 (else\n"
      "                       the front pair, L and R). The loudness and the\n"
      "                       peaks are of every channel: a surround file's\n"
      "                       with the weights of ITU-R BS.1770-4.\n"
      "    --stored-settings  The choices left open from the meter's stored\n"
      "                       settings (with --instance, that meter's).\n"
      "    --delivery ebu-r128|ebu-r128-s1|atsc-a85|streaming-14|streaming-16\n"
      "                       Judge each file against a broadcaster's delivery limits:\n"
      "                       pass or fail, with every reason.\n"
      "    --target LUFS --tolerance LU --max-true-peak DBTP [--max-lra LU]\n"
      "                       Judge against a house's own limits instead.\n"
      "    --jobs N           Meter N files at once (default: every processor).\n"
      "    --json             JSON instead of the table: one object; of several\n"
      "                       files one a line, then a summary.\n"
      "    --csv              CSV instead: a header and a row a file.\n"
      "    --trace            CSV of one file instead: one row per 12.5 ms,\n"
      "                       time_s,reading_a_db,reading_b_db,lamp_a,lamp_b,\n"
      "                       momentary_lufs,short_term_lufs,face_a,face_b,\n"
      "                       correlation (empty where undefined).\n"
      "    --plot FILE|DIR/   Also draw the loudness over time, the true peaks,\n"
      "                       the overs and the verdict: of one file into FILE,\n"
      "                       a PNG or an SVG by its ending (.png, .svg); of\n"
      "                       each file into DIR/NAME.png.\n"
      "  --analyse ends with 0 when every file was read (and passed the limits),\n"
      "  3 when one failed them, 1 when one could not be read, 2 for a usage error.\n"
      "\n"
      "Qt's own options (-platform, -display, -style ...) are passed to Qt.\n"
      "Settings: $XDG_CONFIG_HOME/Moswick/Korvane.conf; see ppm-meter(1).\n");
}

// The analysis's own options; each goes with --analyse only.
struct AnalysisOptions {
  QCommandLineOption File{QStringLiteral("analyse"), QString(), QStringLiteral("file")};
  QCommandLineOption Needles{QStringLiteral("ballistics"), QString(), QStringLiteral("name")};
  QCommandLineOption Meter{QStringLiteral("meter"), QString(), QStringLiteral("name")};
  QCommandLineOption Calibration{QStringLiteral("calibration"), QString(), QStringLiteral("dB")};
  QCommandLineOption Dials{QStringLiteral("dials"), QString(), QStringLiteral("name")};
  QCommandLineOption Lamps{QStringLiteral("lamps"), QString(), QStringLiteral("name")};
  QCommandLineOption Pair{QStringLiteral("pair"), QString(), QStringLiteral("channels")};
  QCommandLineOption Json{QStringLiteral("json")};
  QCommandLineOption Trace{QStringLiteral("trace")};
  QCommandLineOption Csv{QStringLiteral("csv")};
  QCommandLineOption Jobs{QStringLiteral("jobs"), QString(), QStringLiteral("n")};
  QCommandLineOption Delivery{QStringLiteral("delivery"), QString(), QStringLiteral("name")};
  QCommandLineOption Target{QStringLiteral("target"), QString(), QStringLiteral("LUFS")};
  QCommandLineOption Tolerance{QStringLiteral("tolerance"), QString(), QStringLiteral("LU")};
  QCommandLineOption MaxTruePeak{QStringLiteral("max-true-peak"), QString(), QStringLiteral("dBTP")};
  QCommandLineOption MaxRange{QStringLiteral("max-lra"), QString(), QStringLiteral("LU")};
  QCommandLineOption Stored{QStringLiteral("stored-settings")};
  QCommandLineOption Plot{QStringLiteral("plot"), QString(), QStringLiteral("file")};

  std::array<const QCommandLineOption*, 17> Choices() const {
    return {&Needles, &Meter,    &Calibration, &Dials,     &Lamps,       &Pair,        &Json,
            &Trace,   &Csv,      &Jobs,        &Delivery,  &Target,      &Tolerance,   &MaxTruePeak,
            &MaxRange, &Stored,  &Plot};
  }

  void AddTo(QCommandLineParser& parser) const {
    parser.addOption(File);
    for (const QCommandLineOption* option : Choices()) {
      parser.addOption(*option);
    }
  }
};

// The --analyse request from the parsed options; what is wrong with them, or an empty text.
// sourceChosen: --source or --list-sources was given.
// A number with a full stop for its decimals, whatever the locale: a command line is written for
// any.
std::optional<double> NumberOf(const QString& text) {
  const CalibrationReading number = ParseCalibration(text.toStdString(), ".");
  if (!number.Ok) return std::nullopt;
  return number.Value;
}

// --delivery, or --target with --tolerance and --max-true-peak (and --max-lra if wanted); what is
// wrong with them, or an empty text.
QString ReadDelivery(const QCommandLineParser& parser, const AnalysisOptions& options,
                     AnalysisRequest& request) {
  const bool house = parser.isSet(options.Target) || parser.isSet(options.Tolerance) ||
                     parser.isSet(options.MaxTruePeak) || parser.isSet(options.MaxRange);
  if (parser.isSet(options.Delivery)) {
    if (house) {
      return QStringLiteral(
          "--delivery and --target, --tolerance, --max-true-peak or --max-lra both set the limits: "
          "give one of them.");
    }
    request.Delivery = DeliveryNamed(parser.value(options.Delivery).toStdString());
    if (!request.Delivery) {
      return QStringLiteral("--delivery takes %1.").arg(QString::fromStdString(DeliveryNames()));
    }
    return {};
  }
  if (!house) return {};
  if (!parser.isSet(options.Target) || !parser.isSet(options.Tolerance) ||
      !parser.isSet(options.MaxTruePeak)) {
    return QStringLiteral(
        "a house's limits need --target LUFS, --tolerance LU and --max-true-peak DBTP together.");
  }
  DeliveryLimits limits;
  limits.Name = "house";
  const std::optional<double> target = NumberOf(parser.value(options.Target));
  if (!target) return QStringLiteral("--target takes the integrated loudness in LUFS, for example -23.");
  const std::optional<double> tolerance = NumberOf(parser.value(options.Tolerance));
  if (!tolerance || *tolerance < 0.0) {
    return QStringLiteral("--tolerance takes the LU either side of the target, for example 1.");
  }
  const std::optional<double> peak = NumberOf(parser.value(options.MaxTruePeak));
  if (!peak) return QStringLiteral("--max-true-peak takes the highest true peak in dBTP, for example -1.");
  limits.TargetLufs = *target;
  limits.ToleranceLu = *tolerance;
  limits.MaxTruePeakDbtp = *peak;
  if (parser.isSet(options.MaxRange)) {
    limits.MaxRangeLu = NumberOf(parser.value(options.MaxRange));
    if (!limits.MaxRangeLu || *limits.MaxRangeLu < 0.0) {
      return QStringLiteral("--max-lra takes the highest loudness range in LU, for example 15.");
    }
  }
  request.Delivery = limits;
  return {};
}

QString ReadAnalysis(const QCommandLineParser& parser, const AnalysisOptions& options,
                     bool sourceChosen, AnalysisRequest& request) {
  const bool analyse = parser.isSet(options.File);
  for (const QCommandLineOption* option : options.Choices()) {
    if (parser.isSet(*option) && !analyse) {
      return QStringLiteral("--%1 goes with --analyse FILE.").arg(option->names().first());
    }
    if (parser.values(*option).size() > 1) {
      return QStringLiteral("--%1 is given more than once.").arg(option->names().first());
    }
  }
  if (!analyse) return {};
  if (sourceChosen) return QStringLiteral("--analyse meters a file, not a sound source.");
  const QStringList files = parser.values(options.File);
  if (files.size() > 1) {
    return QStringLiteral(
        "--analyse is given once, its files and folders after it: --analyse A B.");
  }
  if (files.first().isEmpty()) return QStringLiteral("--analyse needs a sound file.");
  // The other files and folders follow the first: --analyse A B C.
  for (const QString& path : QStringList{files.first()} + parser.positionalArguments()) {
    if (path.isEmpty()) return QStringLiteral("--analyse needs a sound file.");
    request.Paths.push_back(path.toStdString());
  }

  if (parser.isSet(options.Needles) && parser.isSet(options.Meter)) {
    return QStringLiteral("--meter and --ballistics both choose the needles: give one of them.");
  }
  if (parser.isSet(options.Needles)) {
    // The BBC face's two ballistics, as before there were other meters; the others by --meter.
    const std::optional<Ballistics> needles =
        BallisticsNamed(parser.value(options.Needles).toStdString());
    if (needles != Ballistics::Classic && needles != Ballistics::IecIIa) {
      return QStringLiteral("--ballistics takes classic or iec-iia.");
    }
    request.Needles = needles;
  }
  if (parser.isSet(options.Meter)) {
    const std::optional<MeterKind> meter = MeterKindNamed(parser.value(options.Meter).toStdString());
    if (!meter) return QStringLiteral("--meter takes bbc, bbc-iia, ebu, din, nordic or vu.");
    request.Needles = BallisticsOf(*meter);
  }
  if (parser.isSet(options.Calibration)) {
    // A full stop for the decimals, whatever the locale: a command line is written for any.
    const CalibrationReading cal =
        ParseCalibration(parser.value(options.Calibration).toStdString(), ".");
    if (!cal.Ok) {
      return QStringLiteral(
          "--calibration takes the level in dBFS that reads mark 4, for example -12.");
    }
    request.CalibrationDb = cal.Value;
  }
  if (parser.isSet(options.Dials)) {
    const std::optional<DialMode> dials = DialsNamed(parser.value(options.Dials).toStdString());
    if (!dials) return QStringLiteral("--dials takes ab, ms6 or ms3.");
    request.Dials = *dials;
  }
  if (parser.isSet(options.Lamps)) {
    request.Lamps = LampsNamed(parser.value(options.Lamps).toStdString());
    if (!request.Lamps) return QStringLiteral("--lamps takes sample or true.");
  }
  if (parser.isSet(options.Pair)) {
    request.Pair = PairNamed(parser.value(options.Pair).toStdString());
    if (!request.Pair) {
      return QStringLiteral("--pair takes two channel numbers from 1, for example 1,2.");
    }
  }
  if (parser.isSet(options.Json) && parser.isSet(options.Trace)) {
    return QStringLiteral("--json and --trace both write to standard output: give one of them.");
  }
  if (parser.isSet(options.Csv) && (parser.isSet(options.Json) || parser.isSet(options.Trace))) {
    return QStringLiteral("--csv and --%1 both write to standard output: give one of them.")
        .arg(parser.isSet(options.Json) ? QStringLiteral("json") : QStringLiteral("trace"));
  }
  if (parser.isSet(options.Json)) request.Output = AnalysisOutput::Json;
  if (parser.isSet(options.Trace)) request.Output = AnalysisOutput::Trace;
  if (parser.isSet(options.Csv)) request.Output = AnalysisOutput::Csv;
  if (request.Output == AnalysisOutput::Trace && request.Paths.size() > 1) {
    return QStringLiteral("--trace writes the rows of one file: give one.");
  }
  if (parser.isSet(options.Plot)) {
    const std::string picture = parser.value(options.Plot).toStdString();
    if (!IsPictureFolder(picture) && !PictureFormatOf(picture)) {
      return QStringLiteral("--plot writes a PNG or an SVG: give a file name ending in .png or .svg, "
                            "or a folder ending in /.");
    }
    if (!IsPictureFolder(picture) && request.Paths.size() > 1) {
      return QStringLiteral("--plot FILE draws one file: give a folder ending in / for many.");
    }
    request.PicturePath = picture;
  }
  request.StoredSettings = parser.isSet(options.Stored);
  if (parser.isSet(options.Jobs)) {
    bool number = false;
    const int jobs = parser.value(options.Jobs).toInt(&number);
    if (!number || jobs < 1 || jobs > 1024) {
      return QStringLiteral("--jobs takes how many files to meter at once, 1 to 1024.");
    }
    request.Jobs = jobs;
  }
  return ReadDelivery(parser, options, request);
}

}  // namespace

bool IsInstanceName(const QString& name) {
  if (name.isEmpty() || name.size() > InstanceNameMaximum) return false;
  return std::all_of(name.begin(), name.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'_';
  });
}

CommandLineReading ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  // "-platform xcb" is one option with a value, as Qt reads it, not the letters p, l, a...
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  const QCommandLineOption source(QStringLiteral("source"), QString(), QStringLiteral("name"));
  const QCommandLineOption listSources(QStringLiteral("list-sources"));
  const QCommandLineOption instance(QStringLiteral("instance"), QString(), QStringLiteral("name"));
  parser.addOption(help);
  parser.addOption(version);
  parser.addOption(source);
  parser.addOption(listSources);
  parser.addOption(instance);
  const AnalysisOptions analysis;
  analysis.AddTo(parser);
  for (const char* name : QtOptionsWithValue) {
    parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
  }
  for (const char* name : QtFlags) parser.addOption(QCommandLineOption(QString::fromLatin1(name)));

  CommandLineReading reading;
  const auto usageError = [&reading](const QString& line) {
    reading.Run = false;
    reading.ExitStatus = 2;
    reading.Errors = QStringLiteral("ppm-meter: ") + line + QLatin1Char('\n') + Usage();
  };
  if (!parser.parse(arguments)) {
    usageError(parser.errorText());
    return reading;
  }
  if (parser.isSet(help)) {
    reading.Run = false;
    reading.Output = Usage();
    return reading;
  }
  if (parser.isSet(version)) {
    reading.Run = false;
    reading.Output = QStringLiteral("ppm-meter %1\n").arg(QLatin1String(ProgramVersion));
    return reading;
  }
  if (!parser.positionalArguments().isEmpty() && !parser.isSet(analysis.File)) {
    usageError(QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    return reading;
  }
  const QString analysisError = ReadAnalysis(
      parser, analysis, parser.isSet(listSources) || parser.isSet(source), reading.Analysis);
  if (!analysisError.isEmpty()) {
    usageError(analysisError);
    return reading;
  }
  if (parser.isSet(listSources)) {
    reading.Run = false;
    reading.ListSources = true;
    return reading;
  }
  if (parser.isSet(source)) {
    const QString name = parser.value(source).trimmed();
    if (name.isEmpty()) {
      usageError(QStringLiteral("--source needs a source's name."));
      return reading;
    }
    reading.SourceGiven = true;
    reading.Source = name == QLatin1String(DefaultInputChoice.data(), DefaultInputChoice.size())
                         ? QString()
                         : name;
  }
  if (parser.isSet(instance)) {
    const QStringList names = parser.values(instance);
    if (names.size() > 1) {
      usageError(QStringLiteral("--instance is given more than once."));
      return reading;
    }
    if (!IsInstanceName(names.first())) {
      // The name is not repeated: it may hold a line end or a control character.
      usageError(QStringLiteral("--instance needs a name of 1 to %1 letters, digits, '-' and '_'.")
                     .arg(InstanceNameMaximum));
      return reading;
    }
    reading.Instance = names.first();
  }
  if (parser.isSet(analysis.File)) {
    reading.Run = false;
    reading.Analyse = true;
  }
  return reading;
}

}  // namespace ppm
