#include "app/Unit2.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <iterator>
#include <tuple>

#include "app/AutostartEntry.h"
#include "app/MeterIcon.h"
#include "app/SourceText.h"
#include "app/Version.h"
#include "app/X11WindowHints.h"
#include "core/MeterKind.h"
#include "settings/IntegerText.h"
#include "app/UpDown.h"

namespace ppm {

namespace {

// The dialog was designed with MS Sans Serif, which Linux lacks; Liberation Sans at the same
// pixel heights keeps the texts inside their boxes. "Arial" resolves to Liberation Sans through
// fontconfig.
QFont DesignFont(const char* family, int heightPx, bool bold = false) {
  QFont font(QString::fromLatin1(family));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(heightPx);
  font.setBold(bold);
  return font;
}

QFont SansFont(int heightPx, bool bold = false) { return DesignFont("Liberation Sans", heightPx, bold); }
QFont ArialFont(int heightPx, bool bold = false) { return DesignFont("Arial", heightPx, bold); }

constexpr int DialogFontPx = 11;
constexpr int ClientWidthPx = 337;
// The added panels stand below the designed settings panel, as far apart as the design's two
// panels are; every control of the design keeps its place but the buttons, which end the dialog
// below the last panel, as far below it as the design has them below the settings panel. First
// the input panel (the input row, then "Start at login"), where the design's buttons were.
constexpr int PanelGapPx = 96 - (8 + 81);
constexpr int InputRowTopPx = 96 + 225 + PanelGapPx;
constexpr int InputRowHeightPx = 58;
constexpr int LoginRowHeightPx = 26;
constexpr int AddedPanelHeightPx = InputRowHeightPx + LoginRowHeightPx;
// Then the standards panel, one row for each choice; a row added at its foot moves only the
// buttons.
constexpr int StandardsTopPx = InputRowTopPx + AddedPanelHeightPx + PanelGapPx;
constexpr int StandardsRowPitchPx = 24;
constexpr int StandardsFirstRowPx = 6;
constexpr int StandardsRows = 5;
constexpr int StandardsHeightPx = 2 * StandardsFirstRowPx + StandardsRows * StandardsRowPitchPx - 4;
constexpr int ButtonsTopPx = StandardsTopPx + StandardsHeightPx + 15;
constexpr int ClientHeightPx = ButtonsTopPx + 25 + 8;
// A row's top within the standards panel, and where its two choices start.
constexpr int StandardsRowTop(int row) { return StandardsFirstRowPx + row * StandardsRowPitchPx; }
// The first choice of each row starts after the row's caption; the second ones end at the panel's
// right margin, their boxes one above the other.
constexpr int FirstChoiceLeftPx = 88;
constexpr int SecondChoiceRightPx = 313;
// The loudness row: the check box, then the target's list, which ends where the second choices do.
constexpr int LoudnessTargetLeftPx = 140;
constexpr int LoudnessTargetHeightPx = 22;
const char* const DialogTitle = " Peak Programme Meter";
constexpr int SizeMinimumPx = 100;
constexpr int SizeMaximumPx = 800;
constexpr int SizeStepPx = 20;

const char* const CreditLine = "Stereo peak programme meter";
// The contact line before the program's settings folder is known; SetSettingsFolder replaces it.
const char* const ContactLine = "Settings in ~/.config/Moswick";

// The loudness targets as the list offers them, in the order of LoudnessTargetsLufs.
struct LoudnessTargetCaption {
  std::int32_t Lufs;
  const char* Caption;
};
constexpr LoudnessTargetCaption LoudnessTargetCaptions[] = {
    {-23, "-23 LUFS (EBU R128)"},
    {-24, "-24 LUFS (ATSC A/85)"},
    {-16, "-16 LUFS (streaming)"},
    {-14, "-14 LUFS (streaming)"},
};
static_assert(std::size(LoudnessTargetCaptions) == std::size(LoudnessTargetsLufs));

// A chosen source that is not there now, in the input row.
QString NotThereLabel(const QString& name) { return QStringLiteral("%1 (not there)").arg(name); }

// A label sizes itself to its text, as the dialog's labels do.
QLabel* MakeLabel(QWidget* parent, int x, int y, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

QLabel* MakeLabel(QWidget* parent, int x, int y, const char* text, const QFont& font) {
  QLabel* label = MakeLabel(parent, x, y, text);
  label->setFont(font);
  label->adjustSize();
  return label;
}

// A raised outer and a lowered inner bevel.
QFrame* MakePanel(QWidget* parent, int x, int y, int width, int height) {
  auto* panel = new QFrame(parent);
  panel->setFrameStyle(QFrame::Box | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setGeometry(x, y, width, height);
  return panel;
}

// A choice that ends at right (exclusive), its box there.
template <typename Button>
Button* EndAt(Button* button, int right) {
  button->move(right - button->width(), button->y());
  return button;
}

// The caption stands on the left of the box.
template <typename Button>
Button* MakeChoice(QWidget* parent, QRect geometry, const char* caption, int fontPx) {
  auto* button = new Button(QString::fromUtf8(caption), parent);
  button->setLayoutDirection(Qt::RightToLeft);
  button->setFont(SansFont(fontPx));
  // The box and its caption are wider here than in the designed font: a choice grows to the
  // right where it would cut its caption.
  geometry.setWidth(std::max(geometry.width(), button->sizeHint().width()));
  button->setGeometry(geometry);
  return button;
}

QPushButton* MakeButton(QWidget* parent, QRect geometry, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  // Neither button is pressed by Return.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setGeometry(geometry);
  return button;
}

QLineEdit* MakeEdit(QWidget* parent, QRect geometry, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setFont(SansFont(13));
  edit->setGeometry(geometry);
  return edit;
}

}  // namespace

TForm2::TForm2() : QDialog(nullptr), AutostartCommand(QStringLiteral("ppm-meter")) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Application-modal: the meter window takes no mouse input while the dialog is shown.
  setWindowModality(Qt::ApplicationModal);
  setWindowTitle(QString::fromLatin1(DialogTitle));
  setFixedSize(ClientWidthPx, ClientHeightPx);
  setFont(SansFont(DialogFontPx));

  Panel1 = MakePanel(this, 8, 8, 321, 81);
  Label1 = MakeLabel(Panel1, 111, 13, "version", ArialFont(16, true));
  Label2 = MakeLabel(Panel1, 109, 36, CreditLine, ArialFont(13));
  Label3 = MakeLabel(Panel1, 108, 57, ContactLine, ArialFont(13));
  Image1 = new QLabel(Panel1);
  Image1->setGeometry(16, 17, 57, 48);
  Image1->setScaledContents(true);
  Image1->setPixmap(MeterIconPixmap(32));

  Panel2 = MakePanel(this, 8, 96, 321, 225);
  Label5 = MakeLabel(Panel2, 12, 30, "PPM '4' or 0 dB reference = ", ArialFont(13));
  Label7 = MakeLabel(Panel2, 242, 30, "dB");
  Label9 = MakeLabel(Panel2, 12, 11, "Calibration:", SansFont(13));
  Label6 = MakeLabel(Panel2, 16, 56, "( eg.  SMPTE -20,  consumer -12 )  ");
  Label13 = MakeLabel(Panel2, 192, 56, "Headroom = ", SansFont(13));
  Label14 = MakeLabel(Panel2, 275, 56, "", SansFont(13, true));
  Edit1 = MakeEdit(Panel2, QRect(196, 26, 36, 24), " -12");
  NormalFieldColour = Edit1->palette().color(QPalette::Base);
  // Every buffer reads the field: it is converted once a change, not for every reading.
  EditText = Edit1->text().toStdString();
  connect(Edit1, &QLineEdit::textChanged, this,
          [this](const QString& text) { EditText = text.toStdString(); });
  CheckBox2 = MakeChoice<QCheckBox>(Panel2, QRect(12, 149, 125, 20), "Aways on top", 13);
  GroupBox1 = new QGroupBox(QStringLiteral("  M-S Mode  "), Panel2);
  GroupBox1->setFont(SansFont(13));
  GroupBox1->setGeometry(8, 88, 265, 49);
  // Both radio buttons share GroupBox1, so checking one unchecks the other.
  RadioButton3 = MakeChoice<QRadioButton>(GroupBox1, QRect(24, 24, 97, 17), "M = (A+B) - 6dB", 11);
  RadioButton4 = MakeChoice<QRadioButton>(GroupBox1, QRect(144, 24, 97, 17), "M = (A+B) - 3dB", 11);
  RadioButton4->setChecked(true);
  Button1 = MakeButton(this, QRect(217, ButtonsTopPx, 64, 25), "OK");
  CheckBox1 = MakeChoice<QCheckBox>(Panel2, QRect(184, 152, 121, 17), "Show AB - MS ", 13);
  CheckBox1->setChecked(true);
  Button2 = MakeButton(this, QRect(48, ButtonsTopPx, 81, 25), "Exit program");
  InputPanel = MakePanel(this, 8, InputRowTopPx, 321, AddedPanelHeightPx);
  InputLabel = MakeLabel(InputPanel, 12, 9, "Input:", SansFont(13));
  InputChoice = new QComboBox(InputPanel);
  InputChoice->setFont(SansFont(DialogFontPx));
  InputChoice->setGeometry(60, 5, 252, 24);
  VolumeNoteLabel = MakeLabel(InputPanel, 12, 35, "", SansFont(DialogFontPx));
  FullVolumeButton = MakeButton(InputPanel, QRect(222, 31, 90, 22), "Set to 100 %");
  FullVolumeButton->hide();
  StartAtLoginBox = MakeChoice<QCheckBox>(InputPanel, QRect(12, InputRowHeightPx, 121, 20), "Start at login", 13);
  StandardsPanel = MakePanel(this, 8, StandardsTopPx, 321, StandardsHeightPx);
  // A row of two choices: its caption, the first choice after it, the second ended at the panel's
  // right margin, as wide as its caption. The rows share the panel: each is a group of its own.
  const auto choiceRow = [this](int row, const char* caption, const char* firstCaption, int firstWidthPx,
                                const char* secondCaption) {
    QLabel* const label = MakeLabel(StandardsPanel, 12, StandardsRowTop(row) + 1, caption, SansFont(13));
    auto* const first = MakeChoice<QRadioButton>(
        StandardsPanel, QRect(FirstChoiceLeftPx, StandardsRowTop(row), firstWidthPx, 17), firstCaption, 11);
    auto* const second = EndAt(
        MakeChoice<QRadioButton>(StandardsPanel, QRect(0, StandardsRowTop(row), 0, 17), secondCaption, 11),
        SecondChoiceRightPx);
    auto* const group = new QButtonGroup(this);
    group->addButton(first);
    group->addButton(second);
    return std::tuple(label, first, second);
  };
  MeterLabel = MakeLabel(StandardsPanel, 12, StandardsRowTop(0) + 1, "Meter:", SansFont(13));
  MeterChoice = new QComboBox(StandardsPanel);
  MeterChoice->setFont(SansFont(DialogFontPx));
  MeterChoice->setGeometry(FirstChoiceLeftPx, StandardsRowTop(0) - 1,
                           SecondChoiceRightPx - FirstChoiceLeftPx, LoudnessTargetHeightPx);
  for (const MeterKind kind : MeterKinds) {
    MeterChoice->addItem(QString::fromUtf8(MeterKindCaption(kind).data(),
                                           static_cast<qsizetype>(MeterKindCaption(kind).size())),
                         static_cast<int>(BallisticsOf(kind)));
  }
  std::tie(OverLampsLabel, SamplePeakChoice, TruePeakChoice) =
      choiceRow(1, "Over lamps:", "Sample peak", 90, "True peak");
  SamplePeakChoice->setChecked(true);
  PeakReadoutBox = MakeChoice<QCheckBox>(StandardsPanel, QRect(12, StandardsRowTop(2), 121, 20),
                                         "Peak readout", 13);
  LoudnessBox = MakeChoice<QCheckBox>(StandardsPanel, QRect(12, StandardsRowTop(3), 121, 20),
                                      "Loudness", 13);
  LoudnessTargetChoice = new QComboBox(StandardsPanel);
  LoudnessTargetChoice->setFont(SansFont(DialogFontPx));
  LoudnessTargetChoice->setGeometry(LoudnessTargetLeftPx, StandardsRowTop(3) - 1,
                                    SecondChoiceRightPx - LoudnessTargetLeftPx,
                                    LoudnessTargetHeightPx);
  for (const LoudnessTargetCaption& target : LoudnessTargetCaptions) {
    LoudnessTargetChoice->addItem(QString::fromUtf8(target.Caption), target.Lufs);
  }
  // The stereo picture's row: the correlation meter, then the goniometer where the loudness
  // target's list starts.
  CorrelationBox = MakeChoice<QCheckBox>(StandardsPanel, QRect(12, StandardsRowTop(4), 121, 20),
                                         "Correlation", 13);
  GoniometerBox = EndAt(MakeChoice<QCheckBox>(StandardsPanel, QRect(0, StandardsRowTop(4), 0, 20),
                                              "Goniometer", 13),
                        SecondChoiceRightPx);
  Label4 = MakeLabel(Panel2, 16, 188, "Size (needs restart)", SansFont(13));
  Edit2 = MakeEdit(Panel2, QRect(144, 184, 41, 24), "600");
  UpDown1 = new UpDown(Edit2, SizeMinimumPx, SizeMaximumPx, SizeStepPx, Panel2);
  UpDown1->setGeometry(185, 184, 24, 24);
  UpDown1->SetPosition(600);
  Label8 = MakeLabel(Panel2, 224, 188, "Pixels Wide", SansFont(13));

  setTabOrder(Edit1, CheckBox2);
  setTabOrder(CheckBox2, RadioButton3);
  setTabOrder(RadioButton3, RadioButton4);
  setTabOrder(RadioButton4, CheckBox1);
  setTabOrder(CheckBox1, UpDown1);
  setTabOrder(UpDown1, Edit2);
  setTabOrder(Edit2, InputChoice);
  setTabOrder(InputChoice, FullVolumeButton);
  setTabOrder(FullVolumeButton, StartAtLoginBox);
  setTabOrder(StartAtLoginBox, MeterChoice);
  setTabOrder(MeterChoice, SamplePeakChoice);
  setTabOrder(SamplePeakChoice, TruePeakChoice);
  setTabOrder(TruePeakChoice, PeakReadoutBox);
  setTabOrder(PeakReadoutBox, LoudnessBox);
  setTabOrder(LoudnessBox, LoudnessTargetChoice);
  setTabOrder(LoudnessTargetChoice, CorrelationBox);
  setTabOrder(CorrelationBox, GoniometerBox);
  setTabOrder(GoniometerBox, Button1);
  setTabOrder(Button1, Button2);

  connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(FullVolumeButton, &QPushButton::clicked, this, [this] {
    if (SetFullVolume) SetFullVolume();
  });
}

void TForm2::SetInstance(const QString& instance) {
  Instance = instance;
  setWindowTitle(instance.isEmpty() ? QString::fromLatin1(DialogTitle)
                                    : QString::fromLatin1(DialogTitle) + QStringLiteral(": ") + instance);
}

void TForm2::SetAutostartProgram(const QString& program) { AutostartCommand = program; }

void TForm2::ApplyStartAtLogin() const {
  const QString path = AutostartEntryPath(Instance);
  if (StartAtLoginBox->isChecked()) {
    WriteAutostartEntry(path, AutostartEntryText(Instance, AutostartCommand));
  } else {
    RemoveAutostartEntry(path);
  }
}

void TForm2::SetSettingsFolder(const QString& folder) {
  // The line ends at the panel's edge: a long folder is shortened in its middle.
  const int room = Panel1->width() - Label3->x() - 6;
  const QString line = QStringLiteral("Settings in ") + folder;
  Label3->setText(Label3->fontMetrics().elidedText(line, Qt::ElideMiddle, room));
  Label3->adjustSize();
}

void TForm2::ShowSources(const std::vector<SoundSource>& sources, const MeteredSource& metered) {
  // Rebuilt whole, the user's selection kept, as sources come and go while the dialog is open.
  const QString selected = InputChoice->currentData().toString();
  const QSignalBlocker quiet(InputChoice);
  InputChoice->clear();
  InputChoice->addItem(DefaultChoiceLabel({}, metered), QString());
  InputChoice->addItem(DefaultChoiceLabel(PlaybackChoice, metered),
                     QString::fromLatin1(PlaybackChoice.data(), PlaybackChoice.size()));
  for (const SoundSource& source : sources) {
    InputChoice->addItem(SourceLabel(source), QString::fromStdString(source.Name));
  }
  // The chosen source gone: named as it was while it was there.
  if (metered.Fallback && !metered.ChosenDescription.empty()) {
    const QString chosen = QString::fromStdString(metered.ChosenName);
    if (InputChoice->findData(chosen) < 0) {
      InputChoice->addItem(NotThereLabel(QString::fromStdString(metered.ChosenDescription)), chosen);
    }
  }
  SelectSource(selected);
  const QString note = VolumeNote(metered);
  VolumeNoteLabel->setText(note);
  VolumeNoteLabel->adjustSize();
  FullVolumeButton->setVisible(!note.isEmpty());
}

void TForm2::SelectSource(const QString& choice) {
  int index = InputChoice->findData(choice);
  if (index < 0) {
    // A stored source that is not there now stays chosen, so that OK keeps it.
    InputChoice->addItem(NotThereLabel(choice), choice);
    index = InputChoice->count() - 1;
  }
  InputChoice->setCurrentIndex(index);
}

void TForm2::FillDialog(const Settings& settings) {
  Label1->setText(QStringLiteral("Korvane Version ") + QString::fromLatin1(ProgramVersion));
  Label1->adjustSize();
  Edit1->setText(QString::fromStdString(settings.CalText));
  // The up-down holds a 16-bit position: a stored width beyond it arrives wrapped, as the
  // field then shows. Within 16 bits the stored number is shown as it is, also outside 100 to
  // 800, so that OK without a change keeps it.
  UpDown1->SetPosition(static_cast<std::int16_t>(settings.MeterSize));
  CheckBox1->setChecked(settings.ShowMS);
  CheckBox2->setChecked(settings.OnTop);
  // An exclusive group cannot uncheck its checked button; checking the other one does it.
  (settings.Msix ? RadioButton3 : RadioButton4)->setChecked(true);
  if (InputChoice->count() == 0) ShowSources({}, {});
  SelectSource(QString::fromStdString(settings.Source));
  const QFileInfo entry(AutostartEntryPath(Instance));
  StartAtLoginBox->setChecked(entry.exists() || entry.isSymLink());
  MeterChoice->setCurrentIndex(
      std::max(0, MeterChoice->findData(static_cast<int>(settings.Needles))));
  (settings.TruePeakLamps ? TruePeakChoice : SamplePeakChoice)->setChecked(true);
  PeakReadoutBox->setChecked(settings.PeakReadout);
  LoudnessBox->setChecked(settings.Loudness);
  CorrelationBox->setChecked(settings.Correlation);
  GoniometerBox->setChecked(settings.Goniometer);
  // A target the list does not hold (none such is read) shows the first, EBU R 128's.
  LoudnessTargetChoice->setCurrentIndex(
      std::max(0, LoudnessTargetChoice->findData(settings.LoudnessTarget)));
}

void TForm2::ReadDialog(Settings& settings) const {
  settings.CalText = Edit1->text().toStdString();
  settings.MeterSize = IntegerFromText(Edit2->text().toStdString());
  settings.OnTop = CheckBox2->isChecked();
  settings.ShowMS = CheckBox1->isChecked();
  settings.Msix = RadioButton3->isChecked();
  settings.Source = InputChoice->currentData().toString().toStdString();
  settings.Needles = static_cast<Ballistics>(MeterChoice->currentData().toInt());
  settings.TruePeakLamps = TruePeakChoice->isChecked();
  settings.PeakReadout = PeakReadoutBox->isChecked();
  settings.Loudness = LoudnessBox->isChecked();
  settings.Correlation = CorrelationBox->isChecked();
  settings.Goniometer = GoniometerBox->isChecked();
  settings.LoudnessTarget = LoudnessTargetChoice->currentData().toInt();
}

void TForm2::ResetCalibrationField(const Settings& settings) {
  Edit1->setText(QString::fromStdString(settings.CalText));
}

void TForm2::SetOwner(QWidget* owner) { Owner = owner; }

void TForm2::KeepAboveOwner() {
  if (!Owner) return;
  // Before the showing: flags set on the hidden dialog reach the window manager with its map.
  const bool ownerOnTop = Owner->windowHandle() != nullptr &&
                          Owner->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != ownerOnTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, ownerOnTop);
  }
  winId();
  if (QWindow* window = windowHandle()) window->setTransientParent(Owner->windowHandle());
}

int TForm2::ShowModal() {
  KeepAboveOwner();
  if (!ShownBefore) {
    // The first showing: the client area centred on the primary screen's free area.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 0, 0);
    LastPosition = QPoint(area.x() + (area.width() - width()) / 2,
                          area.y() + (area.height() - height()) / 2);
  }
  setGeometry(QRect(LastPosition, size()));
  PlacementToCheck = true;
  QTimer::singleShot(PlacementCheckMs, this, [this] { PlacementToCheck = false; });
  const int result = exec();
  // "Exit program" ends the loop without hiding the dialog.
  if (isVisible()) {
    hide();
  }
  return result == mrOk ? mrOk : mrCancel;
}

void TForm2::Button1Click() { done(mrOk); }

void TForm2::Button2Click() {
  // Behind the events already queued (returned capture buffers among them): they are handled
  // first, then every event loop ends, the modal one included, and no window is asked to close.
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

std::string TForm2::Text() const { return EditText; }

void TForm2::SetColour(FieldColour colour) {
  const QColor wanted = colour == FieldColour::Red ? QColor(255, 0, 0) : NormalFieldColour;
  // Called for every buffer, about 80 times a second: only a change touches the palette.
  if (Edit1->palette().color(QPalette::Base) == wanted) {
    return;
  }
  QPalette palette = Edit1->palette();
  palette.setColor(QPalette::Base, wanted);
  Edit1->setPalette(palette);
}

void TForm2::SetHeadroomCaption(const std::string& caption) {
  // Called for every buffer with, nearly always, the caption shown already.
  if (caption == HeadroomShown) return;
  HeadroomShown = caption;
  Label14->setText(QString::fromStdString(caption));
  Label14->adjustSize();
}

void TForm2::keyPressEvent(QKeyEvent* event) {
  // Escape does not end the dialog; the close button still does, with mrCancel.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm2::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog has one size (its hints say so); its title bar must not offer another. Qt writes
  // the window's Motif hints anew as it maps it, and a window manager reads them as it takes the
  // window on: they are put right once the window is on the screen, at its first paint.
  NoResizeToOffer = true;
  QWidget* const focus = ShownBefore && LastFocus ? LastFocus.data() : Edit1;
  focus->setFocus(Qt::OtherFocusReason);
}

void TForm2::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (NoResizeToOffer && windowHandle() != nullptr) {
    NoResizeToOffer = false;
    OfferNoResize(*windowHandle());
  }
}

void TForm2::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // Some window managers (icewm) place a window at its mapping as if the client's position were
  // its frame's. Shortly after a showing, the first report of the client anywhere else than asked
  // puts it back.
  if (PlacementToCheck && isVisible() && geometry().topLeft() != LastPosition) {
    PlacementToCheck = false;
    setGeometry(QRect(LastPosition, size()));
  }
}

void TForm2::hideEvent(QHideEvent* event) {
  LastPosition = geometry().topLeft();
  LastFocus = focusWidget();
  ShownBefore = true;
  QDialog::hideEvent(event);
}

}  // namespace ppm
