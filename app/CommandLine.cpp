#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>
#include <optional>

#include "app/Version.h"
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
      "  --analyse FILE       Meter a sound file (WAV, FLAC, Ogg/Vorbis) without a\n"
      "                       window and print each dial's sample peak, true peak,\n"
      "                       highest reading and how often its over lamp lit,\n"
      "                       and the file's loudness (EBU R 128): integrated,\n"
      "                       range, highest momentary and short-term, true peak.\n"
      "                       The choices below default to the stored settings\n"
      "                       (of the meter --instance names):\n"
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
      "    --json             One JSON object instead of the table.\n"
      "    --trace            CSV instead: one row per 12.5 ms, time_s,\n"
      "                       reading_a_db,reading_b_db,lamp_a,lamp_b,\n"
      "                       momentary_lufs,short_term_lufs (empty where\n"
      "                       undefined).\n"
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

  void AddTo(QCommandLineParser& parser) const {
    for (const QCommandLineOption* option :
         {&File, &Needles, &Meter, &Calibration, &Dials, &Lamps, &Pair, &Json, &Trace}) {
      parser.addOption(*option);
    }
  }
};

// The --analyse request from the parsed options; what is wrong with them, or an empty text.
// sourceChosen: --source or --list-sources was given.
QString ReadAnalysis(const QCommandLineParser& parser, const AnalysisOptions& options,
                     bool sourceChosen, AnalysisRequest& request) {
  const bool analyse = parser.isSet(options.File);
  for (const QCommandLineOption* option :
       {&options.Needles, &options.Meter, &options.Calibration, &options.Dials, &options.Lamps, &options.Pair,
        &options.Json, &options.Trace}) {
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
  if (files.size() > 1) return QStringLiteral("--analyse takes one file at a time.");
  if (files.first().isEmpty()) return QStringLiteral("--analyse needs a sound file.");
  request.File = files.first().toStdString();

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
  if (parser.isSet(options.Json)) request.Output = AnalysisOutput::Json;
  if (parser.isSet(options.Trace)) request.Output = AnalysisOutput::Trace;
  return {};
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
  if (!parser.positionalArguments().isEmpty()) {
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
