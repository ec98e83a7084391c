#pragma once
// The program's command line, read before anything needs a display or a sound server: --help and
// --version answer and end the program; --list-sources and --source NAME choose what to meter; Qt's own options (-platform, -display, -style...) are left
// to Qt; anything else is a usage error.

#include <QString>
#include <QStringList>

namespace ppm {

struct CommandLineReading {
  bool Run = true;      // start the meter; otherwise end at once with ExitStatus
  bool ListSources = false;  // print the sound server's sources and end
  bool SourceGiven = false;  // --source: meter this for this run, without storing it
  QString Source;            // the choice as stored: empty for the default input
  int ExitStatus = 0;   // 0 after --help or --version, 2 after a usage error
  QString Output;       // for standard output
  QString Errors;       // for standard error
};

// arguments as the program got them, the program's name first.
CommandLineReading ReadCommandLine(const QStringList& arguments);

}  // namespace ppm
