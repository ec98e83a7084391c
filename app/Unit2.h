#pragma once
// The settings dialog (Form2): calibration, M-S law, always on top, label strip, meter size, the
// input, start at login, the meter's standards (ballistics, over lamps, peak readout, the loudness
// strip and its target), and the button that ends the program. It exists, hidden between showings, for the whole run, since
// its calibration field is the meter's live calibration.

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>
#include <string>

#include "settings/Settings.h"
#include "capture/SoundSources.h"
#include "meter/CalibrationField.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ppm {

class UpDown;

// The results of ShowModal.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

// Everything runs on the GUI thread. The metering cycle reaches the dialog only through
// CalibrationField, shown or hidden.
class TForm2 : public QDialog, public CalibrationField {
  Q_OBJECT

 public:
  // No QObject parent: the dialog lives as long as the program, apart from the meter window's
  // children. It is kept above the meter window while shown (see SetOwner).
  TForm2();

  // The window the dialog belongs to: a window manager stacks the shown dialog above it (transient
  // for it, and in its always-on-top layer when the meter is there), so that an always-on-top
  // meter never covers the dialog's controls.
  void SetOwner(QWidget* owner);

  // A meter run by name (--instance): the title names it, and "Start at login" writes the entry
  // that starts it by that name. Before the first showing.
  void SetInstance(const QString& instance);
  // The command the autostart entry runs (see AutostartProgram); "ppm-meter" unless set.
  void SetAutostartProgram(const QString& program);

  // The contact line names the folder the settings file is in, the home folder written as "~".
  void SetSettingsFolder(const QString& folder);
  // Fills the controls from settings: the version line, Edit1, UpDown1 (and so Edit2),
  // CheckBox1, CheckBox2, the radio group, the input; StartAtLoginBox from whether the autostart
  // entry is there, which is no stored setting; then the standards panel.
  void FillDialog(const Settings& settings);
  // After OK: CalText first, unaltered; then MeterSize from Edit2, which throws ConversionError
  // for a text that is no integer and leaves OnTop, ShowMS and Msix untouched; then the rest.
  void ReadDialog(Settings& settings) const;
  // The input row: the choices (the default input, playback, then every source), the volume note
  // of the metered source and, when the volume reads untrue, the button that sets it to 100 %.
  void ShowSources(const std::vector<SoundSource>& sources, const MeteredSource& metered);
  // Called by the input row's button.
  std::function<void()> SetFullVolume;
  // After OK: writes the autostart entry when "Start at login" is ticked, removes it when not.
  // Throws AutostartError naming the file and the reason.
  void ApplyStartAtLogin() const;
  // Puts the stored calibration back into the live field.
  void ResetCalibrationField(const Settings& settings);
  // Shows the dialog application-modal and returns mrOk after OK, mrCancel after any other end:
  // its close button, or "Exit program" ending every event loop. The first showing is centred on
  // the screen; later ones put the dialog's client area where it was when it was last hidden.
  int ShowModal();

  void Button1Click();
  void Button2Click();

  std::string Text() const override;
  void SetColour(FieldColour colour) override;
  void SetHeadroomCaption(const std::string& caption) override;

  // The controls, by their component names, in their declared order; owned by the dialog.
  QFrame* Panel1;              // upper panel: picture and the program's name lines
  QLabel* Label1;              // version line, "Korvane Version 1.31" once filled
  QLabel* Label2;              // credit line
  QLabel* Label3;              // contact line
  QLabel* Image1;              // the program's picture, stretched to its box
  QFrame* Panel2;              // lower panel: the settings
  QLabel* Label5;              // "PPM '4' or 0 dB reference = ", before the calibration field
  QLabel* Label7;              // "dB", after the calibration field
  QLabel* Label9;              // "Calibration:" heading
  QLabel* Label6;              // calibration examples
  QLabel* Label13;             // "Headroom = "
  QLabel* Label14;             // the headroom of the last calibration that parsed
  QLineEdit* Edit1;            // calibration field, the live calibration (CalText)
  QCheckBox* CheckBox2;        // "Aways on top" (OnTop)
  QGroupBox* GroupBox1;        // frame of the M-S law choice
  QRadioButton* RadioButton3;  // -6 dB M-S law (Msix true)
  QRadioButton* RadioButton4;  // -3 dB M-S law (Msix false)
  QPushButton* Button1;        // "OK"
  QCheckBox* CheckBox1;        // "Show AB - MS " (ShowMS)
  QPushButton* Button2;        // "Exit program"
  QLabel* Label4;              // "Size (needs restart)"
  UpDown* UpDown1;             // arrows stepping the size field by 20 within 100 to 800
  QLineEdit* Edit2;            // size field, meter width in pixels (MeterSize)
  QLabel* Label8;              // "Pixels Wide"
  // The controls added to the designed dialog, named by their roles.
  QFrame* InputPanel;              // the added rows below the settings: the input, start at login
  QLabel* InputLabel;              // "Input:"
  QComboBox* InputChoice;          // what to meter (Source): default input, playback, or a source
  QLabel* VolumeNoteLabel;         // the metered source's volume, when it makes readings untrue
  QPushButton* FullVolumeButton;   // "Set to 100 %": the metered source at full volume, unmuted
  QCheckBox* StartAtLoginBox;      // "Start at login": the autostart entry is there
  QFrame* StandardsPanel;          // the meter's standards: the meter, lamps, readout, loudness
  QLabel* MeterLabel;              // "Meter:"
  QComboBox* MeterChoice;          // which broadcaster's meter: a face and its ballistics (Needles)
  QLabel* OverLampsLabel;          // "Over lamps:"
  QRadioButton* SamplePeakChoice;  // TruePeakLamps false: the lamps look at the sample peak
  QRadioButton* TruePeakChoice;    // TruePeakLamps true
  QCheckBox* PeakReadoutBox;       // "Peak readout" (PeakReadout)
  QCheckBox* LoudnessBox;          // "Loudness": the loudness strip below the dials (Loudness)
  QComboBox* LoudnessTargetChoice; // the loudness target, one of LoudnessTargetsLufs (LoudnessTarget)
  QCheckBox* CorrelationBox;       // "Correlation": the correlation meter below the dials
  QCheckBox* GoniometerBox;        // "Goniometer": the stereo picture below the dials

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void KeepAboveOwner();
  void SelectSource(const QString& choice);

  QString Instance;                  // the meter's name, or empty
  QString AutostartCommand;          // what the autostart entry runs
  bool ShownBefore = false;
  bool NoResizeToOffer = false;  // shown, and its title bar not yet told that it has one size
  std::string HeadroomShown;  // what Label14 shows (it shows nothing else)
  std::string EditText;       // what Edit1 holds, as UTF-8
  // Where the client area's top-left is to be shown: where it was when the dialog was last hidden,
  // or centred before the first showing; screen pixels. The
  // client area, not the frame: a window manager reports the frame's extents late or not at all,
  // and a frame position taken one way and given back the other drifts by them at every showing.
  QPoint LastPosition;
  QPointer<QWidget> Owner;       // the meter window
  // A showing's placement is checked against LastPosition at the moves the window manager
  // reports within this many milliseconds of the showing (later moves are the user's).
  static constexpr int PlacementCheckMs = 1000;
  bool PlacementToCheck = false;
  QPointer<QWidget> LastFocus;   // the control that had the focus when last hidden
  QColor NormalFieldColour;      // the style's window colour of an edit box
};

}  // namespace ppm
