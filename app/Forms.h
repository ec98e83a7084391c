#pragma once
// The process-wide reference to the meter window, set once at start. The settings dialog is
// reached through the meter window, which is handed it right after the dialog is made.

namespace ppm {

class TForm1;

extern TForm1* Form1;  // the meter window, the main window

}  // namespace ppm
