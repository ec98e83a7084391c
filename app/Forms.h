#pragma once
// The two process-wide references to the program's windows, each set once at start.

namespace ppm {

class TForm1;
class TForm2;

extern TForm1* Form1;  // the meter window, the main window
extern TForm2* Form2;  // the settings dialog; exists from right after Form1 until the end

}  // namespace ppm
