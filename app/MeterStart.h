#pragma once
// The meter's start-up wiring, one piece for the program and for the tests: the meter window
// with its device and its settings, its creation (which opens the capture), then the settings
// dialog handed to it. The program gives it the PulseAudio input and the settings file, the
// tests their doubles.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture/SoundSources.h"
#include "capture/WaveInput.h"
#include "settings/Settings.h"

namespace ppm {

class TForm1;
class TForm2;

// What the meter runs on.
struct MeterParts {
  std::unique_ptr<WaveInput> Device;
  std::unique_ptr<SettingsBackend> SettingsStore;
  SoundSources* Sources = nullptr;  // the device's choice of input, where it offers one
};

// How this run differs from a plain start.
struct MeterStartOptions {
  QString Instance;                   // a named meter's name; empty for the one meter
  std::optional<std::string> Source;  // what to meter for this run instead of the stored choice
  QString SettingsFolder;             // shown in the dialog; empty leaves the dialog's own line
  QString AutostartProgram;           // how an autostart entry starts the meter; empty: none set
};

// The two windows, the dialog destroyed first (it belongs to the meter window).
struct MeterWindows {
  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<TForm2> Form2;
};

// Makes the meter window into windows and sets *mainWindow to it before its creation runs, as
// the creation expects; the window is the caller's from then on, also when the creation fails
// (its failures reach the caller as exceptions, the window still standing for whatever the caller
// shows meanwhile). Then the dialog. abandon, asked after the creation, may end the start there
// (a close request that came meanwhile): the dialog is then not made, and windows.Form2 stays
// null for the caller to see. Nothing is shown.
void StartMeter(MeterWindows& windows, MeterParts parts, const MeterStartOptions& options,
                TForm1** mainWindow, const std::function<bool()>& abandon = {});

}  // namespace ppm
