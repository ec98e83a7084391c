// The meter's start-up: application title, the meter window (whose creation opens the capture),
// the settings dialog, then the event loop.

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/AutostartEntry.h"
#include "app/CommandLine.h"
#include "app/ErrorBox.h"
#include "app/Forms.h"
#include "app/MeterIcon.h"
#include "app/MeterStart.h"
#include "app/QtErrorReporter.h"
#include "app/SignalBridge.h"
#include "app/Unit2.h"
#include "app/Version.h"
#include "app/WindowDestroyWatch.h"
#include "app/analysis/AnalysisCommand.h"
#include "app/unit1.h"
#include "capture/pulse/PulseWaveInput.h"
#include "capture/pulse/qt/QtPulseLoop.h"
#include "capture/pulse/SourceList.h"
#include "settings/qt/QSettingsBackend.h"
#include "settings/qt/SettingsPath.h"

namespace ppm {

TForm1* Form1 = nullptr;

}  // namespace ppm

namespace {

// A native Wayland window can neither be placed at its stored position nor stay on top; XWayland
// can do both, so a Wayland session with XWayland (DISPLAY set) runs the meter there. Without
// XWayland the meter runs on Wayland itself rather than not at all. A platform the user chose wins.
void PreferXcbOnWayland() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const bool waylandSession = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                              qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
  if (!waylandSession) return;
  // Qt's own default is xcb, which without XWayland cannot start at all.
  qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "wayland" : "xcb");
}

// Qt's defaults for the X11 connection as this meter wants them, unless the user chose otherwise.
// The meter presents a few small rectangles 40 times a second: through a shared-memory image each
// present waits for the X server's round trip and brings a completion event back, while the plain
// socket path costs neither. The GLib event loop adds work to each of the 40 wake-ups a second
// (the recording's and the drawing's: the sound input's events run on this loop) that Qt's own
// loop does not.
void LightweightEventDefaults() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
}

// --analyse FILE: a command like any other, with no window to close: the termination signals end
// it at once again, and one that came while the command line was read ends it before it starts.
int AnalyseFile(const ppm::CommandLineReading& commandLine) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
  if (ppm::TerminationSignalCame()) return EXIT_FAILURE;
  return ppm::RunAnalysisCommand(commandLine.Analysis, commandLine.Instance);
}

// --list-sources: each source's name and description, a tab between them, one a line.
int ListSources() {
  std::vector<ppm::SoundSource> sources;
  std::string error;
  if (!ppm::ListSoundSources(sources, error)) {
    std::fprintf(stderr, "ppm-meter: %s\n", error.c_str());
    return EXIT_FAILURE;
  }
  for (const ppm::SoundSource& source : sources) {
    std::printf("%s\t%s\n", source.Name.c_str(), source.Description.c_str());
  }
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before anything else: a close request that comes while the meter starts must not kill it
  // half-started (see below where it is answered).
  ppm::CatchTerminationSignals();
  // Before anything needs a display: --help and --version work anywhere.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(QString::fromLocal8Bit(argv[i]));
  const ppm::CommandLineReading commandLine = ppm::ReadCommandLine(arguments);
  if (commandLine.ListSources) return ListSources();
  // No QApplication for the analysis: it needs no display.
  if (commandLine.Analyse) return AnalyseFile(commandLine);
  if (!commandLine.Run) {
    std::fputs(commandLine.Output.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.Errors.toLocal8Bit().constData(), stderr);
    return commandLine.ExitStatus;
  }

  PreferXcbOnWayland();
  LightweightEventDefaults();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("PPM"));
  QApplication::setApplicationVersion(QString::fromLatin1(ppm::ProgramVersion));
  // Lets a window manager or a Wayland compositor match the window to its launcher entry.
  QGuiApplication::setDesktopFileName(QString::fromLatin1(ppm::ApplicationId));
  QApplication::setWindowIcon(ppm::MeterIcon());
  if (ppm::TForm1::OnWayland()) {
    std::fputs("ppm-meter: running on Wayland without XWayland: the window cannot be placed at its "
               "stored position or kept above other windows.\n",
               stderr);
  }
  // Only the meter window's granted close, or "Exit program", ends the program.
  QApplication::setQuitOnLastWindowClosed(false);

  // Termination signals are close requests from here on; while a fatal box is up (the start-up's
  // among them) they end the program as closing the box would.
  ppm::SignalBridge terminationSignals([] {
    if (ppm::QtErrorReporter::Showing()) std::exit(EXIT_FAILURE);
    if (ppm::Form1 != nullptr) ppm::Form1->close();
  });

  // A lost sound server is no failure: the device reconnects by itself, and the window shows
  // that no sound comes meanwhile. Its events run on this thread, so that the recording wakes
  // only the thread that draws.
  auto device = std::make_unique<ppm::PulseWaveInput>(
      ppm::SoundLostFunction{}, ppm::StreamIdentity{ppm::ApplicationId, ppm::ApplicationId},
      ppm::NewQtPulseLoop);
  ppm::SoundSources* sources = device.get();
  // A named meter keeps its settings in a file of its own, so that meters side by side neither
  // share nor overwrite each other's.
  const QString settingsFile = ppm::SettingsFilePath(commandLine.Instance);
  ppm::MeterStartOptions options;
  options.Instance = commandLine.Instance;
  if (commandLine.SourceGiven) options.Source = commandLine.Source.toStdString();
  options.SettingsFolder = ppm::SettingsFolderForDisplay(settingsFile, ppm::HomeFolder());
  options.AutostartProgram = ppm::AutostartProgram();
  ppm::MeterWindows windows;
  try {
    ppm::StartMeter(windows,
                    {std::move(device), std::make_unique<ppm::QSettingsBackend>(settingsFile), sources},
                    options, &ppm::Form1, [] { return ppm::TerminationSignalCame(); });
  } catch (const std::exception& error) {
    // The meter cannot run without what creation sets up, and no event loop runs yet that a
    // close could end: show what went wrong and end the program.
    ppm::ShowDefaultErrorBox(QString::fromStdString(error.what()));
    std::exit(EXIT_FAILURE);
  }
  // A close request before there is a window to close (during the creation, which abandoned the
  // start, or since): the meter ends at once, storing nothing, as a close does with nothing moved
  // (the device stops with the window). Reading the request consumes it.
  if (windows.Form2 == nullptr || ppm::TerminationSignalCame()) return EXIT_SUCCESS;
  ppm::TForm1* const form1 = windows.Form1.get();
  form1->ShowAtStart();
  // The window destroyed by another program ends the meter as a close would.
  const ppm::WindowDestroyWatch destroyWatch(*form1->windowHandle(), [] {
    if (ppm::Form1 != nullptr) ppm::Form1->close();
  });
  const int status = QApplication::exec();
  return status;
}
