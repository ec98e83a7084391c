#pragma once
// The program's command line, read before anything needs a display or a sound server: --help and
// --version answer and end the program; --list-sources and --source NAME choose what to meter;
// --instance NAME runs a meter of that name beside others, with its own settings file; --analyse
// FILE meters a sound file instead, with its own options; Qt's own options (-platform, -display,
// -style...) are left to Qt; anything else is a usage error.

#include <QString>
#include <QStringList>

#include "app/analysis/AnalysisRequest.h"

namespace ppm {

struct CommandLineReading {
  bool Run = true;      // start the meter; otherwise end at once with ExitStatus
  bool ListSources = false;  // print the sound server's sources and end
  bool SourceGiven = false;  // --source: meter this for this run, without storing it
  QString Source;            // the choice as stored: empty for the default input
  QString Instance;          // --instance: this meter's name; empty for the meter itself
  bool Analyse = false;      // --analyse: meter the file of Analysis and end
  AnalysisRequest Analysis;  // with these choices
  int ExitStatus = 0;   // 0 after --help or --version, 2 after a usage error
  QString Output;       // for standard output
  QString Errors;       // for standard error
};

// The longest name --instance takes: it goes into file names (the settings file, the autostart
// entry), which the file system limits.
inline constexpr int InstanceNameMaximum = 64;

// A name --instance takes: 1 to InstanceNameMaximum ASCII letters, digits, '-' and '_', so that
// it makes a file name and a desktop entry's name as it stands.
bool IsInstanceName(const QString& name);

// arguments as the program got them, the program's name first.
CommandLineReading ReadCommandLine(const QStringList& arguments);

}  // namespace ppm
