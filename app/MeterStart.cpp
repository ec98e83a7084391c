#include "app/MeterStart.h"

#include "app/Unit2.h"
#include "app/unit1.h"

namespace ppm {

void StartMeter(MeterWindows& windows, MeterParts parts, const MeterStartOptions& options,
                TForm1** mainWindow, const std::function<bool()>& abandon) {
  windows.Form1 = std::make_unique<TForm1>(std::move(parts.Device), std::move(parts.SettingsStore),
                                           parts.Sources);
  if (mainWindow != nullptr) *mainWindow = windows.Form1.get();
  if (options.Source) windows.Form1->OverrideSource(*options.Source);
  windows.Form1->SetInstance(options.Instance);
  windows.Form1->FormCreate();
  if (abandon && abandon()) return;

  windows.Form2 = std::make_unique<TForm2>();
  windows.Form2->SetInstance(options.Instance);
  if (!options.AutostartProgram.isEmpty()) windows.Form2->SetAutostartProgram(options.AutostartProgram);
  if (!options.SettingsFolder.isEmpty()) windows.Form2->SetSettingsFolder(options.SettingsFolder);
  windows.Form1->SetDialog(windows.Form2.get());
}

}  // namespace ppm
