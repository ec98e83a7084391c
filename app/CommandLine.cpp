#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <algorithm>

#include "app/Version.h"
#include "capture/SoundSources.h"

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
      "\n"
      "Qt's own options (-platform, -display, -style ...) are passed to Qt.\n"
      "Settings: $XDG_CONFIG_HOME/Moswick/Korvane.conf; see ppm-meter(1).\n");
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
  return reading;
}

}  // namespace ppm
