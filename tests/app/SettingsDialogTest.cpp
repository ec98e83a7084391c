// The settings dialog driven on the offscreen platform with Qt Test's event helpers.
#include <gtest/gtest.h>

#include "core/MeterKind.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "settings/IntegerText.h"
#include "app/Unit2.h"
#include "app/UpDown.h"

namespace ppm {
namespace {

class SettingsDialog : public testing::Test {
 protected:
  // Runs the modal showing with `during` called once it is up; a dialog still shown after five
  // seconds is ended so that a fault fails the test instead of hanging it.
  int RunModal(const std::function<void()>& during) {
    QTimer::singleShot(0, &Form, during);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &Form, [this] {
      TimedOut = true;
      Form.done(0);
    });
    guard.start(5000);
    return Form.ShowModal();
  }

  QToolButton* Arrow(int index) { return Form.UpDown1->findChildren<QToolButton*>().at(index); }

  TForm2 Form;
  bool TimedOut = false;
};

struct Placement {
  const char* Name;
  QWidget* (*Get)(TForm2&);
  const char* Parent;
  QRect Geometry;  // a width of 0: a label that sizes itself
  const char* Text;
  int FontPx;
  bool Bold;
};

#define CONTROL(name) #name, [](TForm2& f) -> QWidget* { return f.name; }

const Placement Placements[] = {
    {CONTROL(Panel1), "", QRect(8, 8, 321, 81), "", 11, false},
    {CONTROL(Image1), "Panel1", QRect(16, 17, 57, 48), "", 11, false},
    {CONTROL(Label1), "Panel1", QRect(111, 13, 0, 0), "version", 16, true},
    {CONTROL(Label2), "Panel1", QRect(109, 36, 0, 0), "Stereo peak programme meter", 13, false},
    {CONTROL(Label3), "Panel1", QRect(108, 57, 0, 0), "Settings in ~/.config/Moswick", 13, false},
    {CONTROL(Panel2), "", QRect(8, 96, 321, 225), "", 11, false},
    {CONTROL(Label9), "Panel2", QRect(12, 11, 0, 0), "Calibration:", 13, false},
    {CONTROL(Label5), "Panel2", QRect(12, 30, 0, 0), "PPM '4' or 0 dB reference = ", 13, false},
    {CONTROL(Edit1), "Panel2", QRect(196, 26, 36, 24), " -12", 13, false},
    {CONTROL(Label7), "Panel2", QRect(242, 30, 0, 0), "dB", 11, false},
    {CONTROL(Label6), "Panel2", QRect(16, 56, 0, 0), "( eg.  SMPTE -20,  consumer -12 )  ", 11, false},
    {CONTROL(Label13), "Panel2", QRect(192, 56, 0, 0), "Headroom = ", 13, false},
    {CONTROL(Label14), "Panel2", QRect(275, 56, 0, 0), "", 13, true},
    {CONTROL(GroupBox1), "Panel2", QRect(8, 88, 265, 49), "  M-S Mode  ", 13, false},
    {CONTROL(RadioButton3), "GroupBox1", QRect(24, 24, 97, 17), "M = (A+B) - 6dB", 11, false},
    {CONTROL(RadioButton4), "GroupBox1", QRect(144, 24, 97, 17), "M = (A+B) - 3dB", 11, false},
    {CONTROL(CheckBox2), "Panel2", QRect(12, 149, 125, 20), "Aways on top", 13, false},
    {CONTROL(CheckBox1), "Panel2", QRect(184, 152, 121, 17), "Show AB - MS ", 13, false},
    {CONTROL(Label4), "Panel2", QRect(16, 188, 0, 0), "Size (needs restart)", 13, false},
    {CONTROL(Edit2), "Panel2", QRect(144, 184, 41, 24), "600", 13, false},
    {CONTROL(UpDown1), "Panel2", QRect(185, 184, 24, 24), "", 11, false},
    {CONTROL(Label8), "Panel2", QRect(224, 188, 0, 0), "Pixels Wide", 13, false},
    {CONTROL(Button1), "", QRect(217, 562, 64, 25), "OK", 11, false},
    {CONTROL(Button2), "", QRect(48, 562, 81, 25), "Exit program", 11, false},
    {CONTROL(InputPanel), "", QRect(8, 328, 321, 84), "", 11, false},
    {CONTROL(InputLabel), "InputPanel", QRect(12, 9, 0, 0), "Input:", 13, false},
    {CONTROL(InputChoice), "InputPanel", QRect(60, 5, 252, 24), "", 11, false},
    {CONTROL(VolumeNoteLabel), "InputPanel", QRect(12, 35, 0, 0), "", 11, false},
    {CONTROL(FullVolumeButton), "InputPanel", QRect(222, 31, 90, 22), "Set to 100 %", 11, false},
    {CONTROL(StartAtLoginBox), "InputPanel", QRect(12, 58, 121, 20), "Start at login", 13, false},
    {CONTROL(StandardsPanel), "", QRect(8, 419, 321, 128), "", 11, false},
    {CONTROL(MeterLabel), "StandardsPanel", QRect(12, 7, 0, 0), "Meter:", 13, false},
    // The lists start where the first choices do and end where the second ones do.
    {CONTROL(MeterChoice), "StandardsPanel", QRect(88, 5, 225, 22), "", 11, false},
    // The second choices end at 313, their boxes one above the other.
    {CONTROL(OverLampsLabel), "StandardsPanel", QRect(12, 31, 0, 0), "Over lamps:", 13, false},
    {CONTROL(SamplePeakChoice), "StandardsPanel", QRect(88, 30, 90, 17), "Sample peak", 11, false},
    {CONTROL(TruePeakChoice), "StandardsPanel", QRect(238, 30, 75, 17), "True peak", 11, false},
    {CONTROL(PeakReadoutBox), "StandardsPanel", QRect(12, 54, 121, 20), "Peak readout", 13, false},
    {CONTROL(LoudnessBox), "StandardsPanel", QRect(12, 78, 121, 20), "Loudness", 13, false},
    // The target's list ends where the second choices do.
    {CONTROL(LoudnessTargetChoice), "StandardsPanel", QRect(140, 77, 173, 22), "", 11, false},
    // The stereo picture's row: the goniometer's box ends where the second choices do.
    {CONTROL(CorrelationBox), "StandardsPanel", QRect(12, 102, 121, 20), "Correlation", 13, false},
    {CONTROL(GoniometerBox), "StandardsPanel", QRect(219, 102, 94, 20), "Goniometer", 13, false},
};

#undef CONTROL

QString TextOf(QWidget* widget) {
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
  if (auto* box = qobject_cast<QGroupBox*>(widget)) return box->title();
  return QString();
}

TEST_F(SettingsDialog, EveryControlHasItsParentPlaceCaptionAndFont) {
  for (const Placement& control : Placements) {
    SCOPED_TRACE(control.Name);
    QWidget* const widget = control.Get(Form);
    QWidget* const parent = widget->parentWidget();
    const QWidget* expectedParent = &Form;
    if (std::string(control.Parent) == "Panel1") expectedParent = Form.Panel1;
    if (std::string(control.Parent) == "Panel2") expectedParent = Form.Panel2;
    if (std::string(control.Parent) == "GroupBox1") expectedParent = Form.GroupBox1;
    if (std::string(control.Parent) == "InputPanel") expectedParent = Form.InputPanel;
    if (std::string(control.Parent) == "StandardsPanel") expectedParent = Form.StandardsPanel;
    EXPECT_EQ(parent, expectedParent);
    EXPECT_EQ(widget->pos(), control.Geometry.topLeft());
    if (control.Geometry.width() > 0) {
      // A check box or radio button grows to the right where its caption would be cut.
      const bool choice = qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget);
      const int width = choice ? std::max(control.Geometry.width(), widget->sizeHint().width())
                               : control.Geometry.width();
      EXPECT_EQ(widget->size(), QSize(width, control.Geometry.height()));
    }
    EXPECT_EQ(TextOf(widget), QString::fromUtf8(control.Text));
    EXPECT_EQ(widget->font().pixelSize(), control.FontPx);
    EXPECT_EQ(widget->font().bold(), control.Bold);
  }
}

TEST_F(SettingsDialog, StartsAsAFixedParentlessApplicationModalDialog) {
  EXPECT_EQ(Form.windowTitle(), QStringLiteral(" Peak Programme Meter"));
  EXPECT_EQ(Form.parentWidget(), nullptr);
  EXPECT_EQ(Form.windowModality(), Qt::ApplicationModal);
  EXPECT_EQ(Form.size(), QSize(337, 595));
  EXPECT_EQ(Form.minimumSize(), QSize(337, 595));
  EXPECT_EQ(Form.maximumSize(), QSize(337, 595));
  EXPECT_FALSE(Form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(Form.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(Form.isVisible());
  for (QPushButton* button : {Form.Button1, Form.Button2}) {
    EXPECT_FALSE(button->autoDefault());
    EXPECT_FALSE(button->isDefault());
  }
  for (QAbstractButton* choice : std::initializer_list<QAbstractButton*>{
           Form.CheckBox1, Form.CheckBox2, Form.StartAtLoginBox, Form.RadioButton3, Form.RadioButton4,
           Form.SamplePeakChoice, Form.TruePeakChoice,
           Form.PeakReadoutBox, Form.LoudnessBox, Form.CorrelationBox, Form.GoniometerBox}) {
    EXPECT_EQ(choice->layoutDirection(), Qt::RightToLeft);  // caption on the left
  }
  EXPECT_FALSE(Form.RadioButton3->isChecked());
  EXPECT_TRUE(Form.RadioButton4->isChecked());
  EXPECT_TRUE(Form.CheckBox1->isChecked());
  EXPECT_FALSE(Form.CheckBox2->isChecked());
  EXPECT_EQ(Form.UpDown1->Position(), 600);
  EXPECT_EQ(Form.MeterChoice->currentText(), QStringLiteral("BBC"));
  EXPECT_TRUE(Form.SamplePeakChoice->isChecked());
  EXPECT_FALSE(Form.PeakReadoutBox->isChecked());
  EXPECT_FALSE(Form.LoudnessBox->isChecked());
  EXPECT_EQ(Form.LoudnessTargetChoice->currentText(), QStringLiteral("-23 LUFS (EBU R128)"));
  EXPECT_FALSE(Form.CorrelationBox->isChecked());
  EXPECT_FALSE(Form.GoniometerBox->isChecked());
  EXPECT_FALSE(Form.Image1->pixmap().isNull());
  EXPECT_EQ(Form.Image1->pixmap().size(), QSize(32, 32));
}

}  // namespace

// Readable test names for the stored settings.
void PrintTo(const Settings& s, std::ostream* out) {
  *out << "cal " << s.CalText << " size " << s.MeterSize << " ontop " << s.OnTop << " showms "
       << s.ShowMS << " msix " << s.Msix << " ballistics " << BallisticsName(s.Needles)
       << " true-peak lamps " << s.TruePeakLamps << " readout " << s.PeakReadout << " loudness "
       << s.Loudness << " target " << s.LoudnessTarget;
}

namespace {

class FillAndRead : public SettingsDialog, public testing::WithParamInterface<Settings> {};

TEST_P(FillAndRead, EverySettingComesBackUnchanged) {
  const Settings& stored = GetParam();
  Form.FillDialog(stored);
  EXPECT_EQ(Form.Label1->text(), QStringLiteral("Korvane Version 1.31"));
  EXPECT_EQ(Form.Edit1->text().toStdString(), stored.CalText);
  EXPECT_EQ(Form.Edit2->text(), QString::number(stored.MeterSize));
  EXPECT_EQ(Form.UpDown1->Position(), stored.MeterSize);
  EXPECT_EQ(Form.CheckBox1->isChecked(), stored.ShowMS);
  EXPECT_EQ(Form.CheckBox2->isChecked(), stored.OnTop);
  EXPECT_EQ(Form.RadioButton3->isChecked(), stored.Msix);
  EXPECT_EQ(Form.RadioButton4->isChecked(), !stored.Msix);
  EXPECT_EQ(Form.MeterChoice->currentText().toStdString(),
            MeterKindCaption(MeterKindOf(stored.Needles)));
  EXPECT_EQ(Form.SamplePeakChoice->isChecked(), !stored.TruePeakLamps);
  EXPECT_EQ(Form.TruePeakChoice->isChecked(), stored.TruePeakLamps);
  EXPECT_EQ(Form.PeakReadoutBox->isChecked(), stored.PeakReadout);
  EXPECT_EQ(Form.LoudnessBox->isChecked(), stored.Loudness);
  EXPECT_EQ(Form.LoudnessTargetChoice->currentData().toInt(), stored.LoudnessTarget);
  EXPECT_EQ(Form.CorrelationBox->isChecked(), stored.Correlation);
  EXPECT_EQ(Form.GoniometerBox->isChecked(), stored.Goniometer);

  Settings read;
  read.StartLeft = 17;
  read.StartTop = 18;
  Form.ReadDialog(read);
  EXPECT_EQ(read.CalText, stored.CalText);
  EXPECT_EQ(read.MeterSize, stored.MeterSize);
  EXPECT_EQ(read.OnTop, stored.OnTop);
  EXPECT_EQ(read.ShowMS, stored.ShowMS);
  EXPECT_EQ(read.Msix, stored.Msix);
  EXPECT_EQ(read.Source, stored.Source);
  EXPECT_EQ(read.Needles, stored.Needles);
  EXPECT_EQ(read.TruePeakLamps, stored.TruePeakLamps);
  EXPECT_EQ(read.PeakReadout, stored.PeakReadout);
  EXPECT_EQ(read.Loudness, stored.Loudness);
  EXPECT_EQ(read.LoudnessTarget, stored.LoudnessTarget);
  EXPECT_EQ(read.Correlation, stored.Correlation);
  EXPECT_EQ(read.Goniometer, stored.Goniometer);
  EXPECT_EQ(read.StartLeft, 17);
  EXPECT_EQ(read.StartTop, 18);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, FillAndRead,
    testing::Values(Settings{"-12", 420, false, true, true, 200, 200, ""},
                    Settings{" -20 ", 800, true, false, false, 0, 0, "@DEFAULT_MONITOR@",
                             Ballistics::IecIIa, true, true, true, -24, true, false},
                    Settings{"-18,5", 100, true, true, false, 0, 0, "alsa_input.usb-Desk-00",
                             Ballistics::Classic, true, false, true, -16, false, true},
                    Settings{"not a number", 50, false, false, true, 0, 0, "",
                             Ballistics::IecIIa, false, true, false, -14, true, true},
                    Settings{"-18", 600, false, true, true, 0, 0, "", Ballistics::IecIIb},
                    Settings{"-18", 600, false, true, true, 0, 0, "", Ballistics::DinTypeI},
                    Settings{"-18", 600, false, true, true, 0, 0, "", Ballistics::NordicTypeI},
                    Settings{"-18", 600, false, true, true, 0, 0, "", Ballistics::Vu},
                    Settings{"\xe2\x88\x92" "12", 2000, false, true, false, 0, 0, ""},
                    Settings{"", -32768, true, false, true, 0, 0, "@DEFAULT_MONITOR@",
                             Ballistics::Classic, false, true}));

// The target list offers the four targets, EBU R 128's first, in the dialog's own hyphen-minus;
// each chosen one is read back as its number.
TEST_F(SettingsDialog, TheLoudnessTargetListOffersTheFourTargetsAndReadsBackTheChosenOne) {
  const QStringList captions{"-23 LUFS (EBU R128)", "-24 LUFS (ATSC A/85)", "-16 LUFS (streaming)",
                             "-14 LUFS (streaming)"};
  const std::int32_t targets[] = {-23, -24, -16, -14};
  ASSERT_EQ(Form.LoudnessTargetChoice->count(), captions.size());
  for (int i = 0; i < captions.size(); ++i) {
    EXPECT_EQ(Form.LoudnessTargetChoice->itemText(i), captions[i]);
    Form.FillDialog(Settings{});
    Form.LoudnessTargetChoice->setCurrentIndex(i);
    Form.LoudnessBox->setChecked(i % 2 == 0);
    Settings read;
    Form.ReadDialog(read);
    EXPECT_EQ(read.LoudnessTarget, targets[i]) << captions[i].toStdString();
    EXPECT_EQ(read.Loudness, i % 2 == 0);
  }
}

TEST_F(SettingsDialog, ASizeBeyond16BitsArrivesWrappedAsTheUpDownHoldsIt) {
  Form.FillDialog(Settings{"-12", 70000, false, true, true, 0, 0, ""});
  EXPECT_EQ(Form.Edit2->text(), QStringLiteral("4464"));
}

TEST_F(SettingsDialog, ASizeThatIsNoIntegerStopsTheReadAfterTheCalibration) {
  Form.FillDialog(Settings{"-12", 420, false, true, true, 0, 0, ""});
  Form.Edit1->setText(QStringLiteral("-20"));
  Form.Edit2->setText(QStringLiteral("420 "));
  Form.CheckBox2->setChecked(true);
  Form.CheckBox1->setChecked(false);
  Form.RadioButton4->setChecked(true);
  Settings settings{"-12", 420, false, true, true, 0, 0, ""};
  try {
    Form.ReadDialog(settings);
    FAIL() << "no conversion error";
  } catch (const ConversionError& error) {
    EXPECT_STREQ(error.what(), "'420 ' is not a valid integer value.");
  }
  EXPECT_EQ(settings.CalText, "-20");
  EXPECT_EQ(settings.MeterSize, 420);
  EXPECT_FALSE(settings.OnTop);
  EXPECT_TRUE(settings.ShowMS);
  EXPECT_TRUE(settings.Msix);
}

TEST_F(SettingsDialog, TheCalibrationFieldIsTheLiveCalibration) {
  CalibrationField& field = Form;
  EXPECT_EQ(field.Text(), " -12");
  QTest::keyClicks(Form.Edit1, QStringLiteral("5"));
  EXPECT_EQ(field.Text(), " -125");
  Form.Edit1->setText(QStringLiteral("\u221220"));
  EXPECT_EQ(field.Text(), "\xe2\x88\x92" "20");

  const QColor normal = Form.Edit1->palette().color(QPalette::Base);
  field.SetColour(FieldColour::Red);
  EXPECT_EQ(Form.Edit1->palette().color(QPalette::Base), QColor(255, 0, 0));
  field.SetColour(FieldColour::Normal);
  EXPECT_EQ(Form.Edit1->palette().color(QPalette::Base), normal);
  EXPECT_EQ(normal, QApplication::palette(Form.Edit1).color(QPalette::Base));

  EXPECT_EQ(Form.Label14->text(), QString());
  field.SetHeadroomCaption("12 dB");
  EXPECT_EQ(Form.Label14->text(), QStringLiteral("12 dB"));
  EXPECT_EQ(Form.Label14->size(), Form.Label14->sizeHint());
}

// The meter list offers the six meters, the BBC's with the classic ballistics first; the lamps'
// row is a choice of its own, apart from the M-S law, though they share one panel.
TEST_F(SettingsDialog, TheMeterListOffersTheSixMetersAndTheLampsRowIsAGroupOfItsOwn) {
  const QStringList captions{"BBC", "BBC (IEC IIa)", "EBU (IEC IIb)", "DIN (IEC Type I)",
                             "Nordic (IEC Type I)", "VU"};
  ASSERT_EQ(Form.MeterChoice->count(), captions.size());
  for (int i = 0; i < captions.size(); ++i) {
    EXPECT_EQ(Form.MeterChoice->itemText(i), captions[i]);
    Form.MeterChoice->setCurrentIndex(i);
    Settings read;
    Form.ReadDialog(read);
    EXPECT_EQ(MeterKindCaption(MeterKindOf(read.Needles)), captions[i].toStdString());
  }
  Form.RadioButton3->setChecked(true);
  QTest::mouseClick(Form.TruePeakChoice, Qt::LeftButton);
  EXPECT_TRUE(Form.TruePeakChoice->isChecked());
  EXPECT_FALSE(Form.SamplePeakChoice->isChecked());
  EXPECT_TRUE(Form.RadioButton3->isChecked());
  QTest::mouseClick(Form.SamplePeakChoice, Qt::LeftButton);
  EXPECT_TRUE(Form.SamplePeakChoice->isChecked());
  QTest::mouseClick(Form.SamplePeakChoice, Qt::LeftButton);
  EXPECT_TRUE(Form.SamplePeakChoice->isChecked()) << "a checked choice stays checked";
  EXPECT_TRUE(Form.RadioButton3->isChecked()) << "the lamps' row changed the M-S law";
}

TEST_F(SettingsDialog, TheRadioButtonsAreOneGroup) {
  QTest::mouseClick(Form.RadioButton3, Qt::LeftButton);
  EXPECT_TRUE(Form.RadioButton3->isChecked());
  EXPECT_FALSE(Form.RadioButton4->isChecked());
  QTest::mouseClick(Form.RadioButton4, Qt::LeftButton);
  EXPECT_FALSE(Form.RadioButton3->isChecked());
  EXPECT_TRUE(Form.RadioButton4->isChecked());
  QTest::mouseClick(Form.RadioButton4, Qt::LeftButton);
  EXPECT_TRUE(Form.RadioButton4->isChecked());
}

struct Stepping {
  const char* Field;     // the size field's text before stepping
  int Steps;             // positive: up, negative: down
  bool ByKeys;           // Up/Down keys in the field, else the arrows
  const char* Expected;  // the field afterwards
};

void PrintTo(const Stepping& s, std::ostream* out) {
  *out << s.Field << (s.Steps > 0 ? " up " : " down ") << std::abs(s.Steps)
       << (s.ByKeys ? " by keys" : " by arrows");
}

class UpDownSteps : public SettingsDialog, public testing::WithParamInterface<Stepping> {};

TEST_P(UpDownSteps, MoveBy20Within100To800) {
  const Stepping& step = GetParam();
  Form.Edit2->setText(QString::fromLatin1(step.Field));
  for (int i = 0; i < std::abs(step.Steps); ++i) {
    if (step.ByKeys) {
      QTest::keyClick(Form.Edit2, step.Steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    } else {
      QTest::mouseClick(Arrow(step.Steps > 0 ? 0 : 1), Qt::LeftButton);
    }
  }
  EXPECT_EQ(Form.Edit2->text(), QString::fromLatin1(step.Expected));
  EXPECT_EQ(QString::number(Form.UpDown1->Position()), QString::fromLatin1(step.Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpDownSteps,
    testing::Values(Stepping{"600", 1, false, "620"}, Stepping{"600", -1, false, "580"},
                    Stepping{"600", 1, true, "620"}, Stepping{"600", -3, true, "540"},
                    Stepping{"600", 15, false, "800"}, Stepping{"780", 2, true, "800"},
                    Stepping{"120", -5, false, "100"}, Stepping{"110", 1, false, "130"},
                    Stepping{"300", 1, true, "320"}, Stepping{"2000", -1, false, "780"},
                    Stepping{"50", 1, true, "120"}, Stepping{"abc", 1, false, "620"}));

TEST_F(SettingsDialog, OkEndsWithMrOkAndHidesTheDialog) {
  bool shown = false;
  const int result = RunModal([&] {
    shown = Form.isVisible();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(shown);
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_FALSE(TimedOut);
}

TEST_F(SettingsDialog, ReturnAndEscapeDoNotEndTheDialog) {
  bool shownAfterKeys = false;
  const int result = RunModal([&] {
    for (QWidget* target : {static_cast<QWidget*>(Form.Edit1), static_cast<QWidget*>(Form.Edit2),
                            static_cast<QWidget*>(&Form)}) {
      QTest::keyClick(target, Qt::Key_Return);
      QTest::keyClick(target, Qt::Key_Enter);
      QTest::keyClick(target, Qt::Key_Escape);
    }
    QCoreApplication::processEvents();
    shownAfterKeys = Form.isVisible();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(shownAfterKeys);
  EXPECT_EQ(result, mrOk);
  EXPECT_FALSE(TimedOut);
}

TEST_F(SettingsDialog, TheCloseButtonCancelsAndTheCallerRestoresTheCalibration) {
  const Settings stored{"-12", 420, false, true, true, 0, 0, ""};
  Form.FillDialog(stored);
  const int result = RunModal([&] {
    Form.Edit1->setText(QStringLiteral("-20"));
    Form.windowHandle()->close();  // what the window manager's close does
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(Form.Edit1->text(), QStringLiteral("-20"));
  Form.ResetCalibrationField(stored);
  EXPECT_EQ(Form.Edit1->text(), QStringLiteral("-12"));
  EXPECT_FALSE(TimedOut);
}

TEST_F(SettingsDialog, ExitProgramRunsQueuedEventsThenEndsEveryLoopWithoutAClose) {
  std::vector<std::string> log;
  int closeEvents = 0;
  struct CloseCounter : QObject {
    int* Count;
    explicit CloseCounter(int* count) : Count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Close) ++*Count;
      return false;
    }
  } counter(&closeEvents);
  Form.installEventFilter(&counter);

  // A dialog left with OK before must not carry that result into the next showing.
  ASSERT_EQ(RunModal([&] { Form.Button1->click(); }), mrOk);

  int result = 0;
  QTimer::singleShot(0, &Form, [&] {
    result = RunModal([&] {
      // Stand-ins for returned capture buffers waiting in the queue.
      for (const char* name : {"buffer 1", "buffer 2", "buffer 3"}) {
        QMetaObject::invokeMethod(&Form, [&log, name] { log.push_back(name); },
                                  Qt::QueuedConnection);
      }
      QTest::mouseClick(Form.Button2, Qt::LeftButton);
      log.push_back("clicked");
    });
    log.push_back("modal ended");
  });
  const int status = QCoreApplication::exec();
  log.push_back("outer loop ended");

  EXPECT_EQ(status, 0);
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(log, (std::vector<std::string>{"clicked", "buffer 1", "buffer 2", "buffer 3",
                                           "modal ended", "outer loop ended"}));
  EXPECT_FALSE(Form.isVisible());
  EXPECT_EQ(closeEvents, 0);
  EXPECT_FALSE(TimedOut);
}

TEST_F(SettingsDialog, OpensCentredWithEdit1FocusedThenWhereItWasLeft) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  QPoint firstPosition;
  QWidget* firstFocus = nullptr;
  RunModal([&] {
    firstPosition = Form.geometry().topLeft();
    firstFocus = Form.focusWidget();
    // The user moves the dialog, later than a window manager's own placement would come.
    QTest::qWait(1200);
    Form.setGeometry(QRect(QPoint(12, 34), Form.size()));
    Form.CheckBox1->setFocus();
    Form.Button1->click();  // a mouse click would give OK the focus
  });
  // The dialog's own area, 337 x 595, centred.
  EXPECT_EQ(firstPosition, QPoint(area.x() + (area.width() - 337) / 2,
                                  area.y() + (area.height() - 595) / 2));
  EXPECT_EQ(firstFocus, Form.Edit1);

  QPoint secondPosition;
  QWidget* secondFocus = nullptr;
  RunModal([&] {
    secondPosition = Form.geometry().topLeft();
    secondFocus = Form.focusWidget();
    QTest::mouseClick(Form.Button1, Qt::LeftButton);
  });
  EXPECT_EQ(secondPosition, QPoint(12, 34));
  EXPECT_EQ(secondFocus, Form.CheckBox1);
  EXPECT_FALSE(TimedOut);
}

// The input row lists the two standing choices, then every source; it follows the sources as they
// come and go while keeping the user's selection, and a stored source that is not there stays
// chosen so that OK keeps it.
TEST_F(SettingsDialog, TheInputRowListsTheChoicesAndKeepsTheSelectionAcrossChanges) {
  const std::vector<SoundSource> two{{"alsa_input.mic", "Built-in Microphone", false},
                                     {"desk.monitor", "Monitor of Desk", true}};
  Form.ShowSources(two, {});
  Settings stored{"-12", 420, false, true, true, 0, 0, "desk.monitor"};
  Form.FillDialog(stored);
  ASSERT_EQ(Form.InputChoice->count(), 4);
  EXPECT_EQ(Form.InputChoice->itemText(0), QStringLiteral("Default input"));
  EXPECT_EQ(Form.InputChoice->itemText(1), QStringLiteral("Playback"));
  EXPECT_EQ(Form.InputChoice->itemData(1).toString(), QStringLiteral("@DEFAULT_MONITOR@"));
  EXPECT_EQ(Form.InputChoice->itemText(3), QStringLiteral("Monitor of Desk"));
  EXPECT_EQ(Form.InputChoice->currentText(), QStringLiteral("Monitor of Desk"));

  // The microphone goes away: the list follows, the selection stays.
  Form.ShowSources({two[1]}, {});
  EXPECT_EQ(Form.InputChoice->count(), 3);
  EXPECT_EQ(Form.InputChoice->currentText(), QStringLiteral("Monitor of Desk"));

  // The chosen one goes away too: it stays chosen, marked.
  Form.ShowSources({}, {});
  EXPECT_EQ(Form.InputChoice->currentText(), QStringLiteral("desk.monitor (not there)"));
  Settings read = stored;
  read.Source.clear();
  Form.ReadDialog(read);
  EXPECT_EQ(read.Source, "desk.monitor");
}

// "Default input" and "Playback" say which device they record now; a chosen source that went
// away is named as it was while it was there.
TEST_F(SettingsDialog, TheStandingChoicesNameTheirDevicesAndAGoneSourceItsDescription) {
  const std::vector<SoundSource> sources{{"alsa_input.mic", "Built-in Audio Analog Stereo", false},
                                         {"alsa_output.speakers.monitor", "Monitor of Speakers", true}};
  MeteredSource metered;
  metered.Known = true;
  metered.DefaultInputDescription = "Built-in Audio Analog Stereo";
  metered.PlaybackDescription = "Speakers";
  metered.Fallback = true;
  metered.ChosenName = "usb.interface";
  metered.ChosenDescription = "USB Interface";
  Form.ShowSources(sources, metered);
  Form.FillDialog(Settings{"-12", 420, false, true, true, 0, 0, "usb.interface"});
  ASSERT_EQ(Form.InputChoice->count(), 5);
  EXPECT_EQ(Form.InputChoice->itemText(0), QStringLiteral("Default input (Built-in Audio Analog Stereo)"));
  EXPECT_EQ(Form.InputChoice->itemText(1), QStringLiteral("Playback (Speakers)"));
  EXPECT_EQ(Form.InputChoice->currentText(), QStringLiteral("USB Interface (not there)"));
  EXPECT_EQ(Form.InputChoice->currentData().toString(), QStringLiteral("usb.interface"));

  // The server names no default (no server yet): the bare words.
  Form.ShowSources(sources, {});
  EXPECT_EQ(Form.InputChoice->itemText(0), QStringLiteral("Default input"));
  EXPECT_EQ(Form.InputChoice->itemText(1), QStringLiteral("Playback"));
}

// The volume note and its button show only when the volume makes readings untrue.
TEST_F(SettingsDialog, TheInputRowShowsAVolumeThatMakesReadingsUntrue) {
  struct Case {
    int Percent;
    double Db;
    bool Muted;
    QString Note;
  };
  const Case cases[] = {{100, 0.0, false, QString()},
                        {65, -11.2252, false, QStringLiteral("Input volume 65 %: readings 11.2 dB low")},
                        {50, -18.0618, false, QStringLiteral("Input volume 50 %: readings 18.1 dB low")},
                        {100, 0.0, true, QStringLiteral("Input muted: no reading")}};
  Form.show();
  for (const Case& c : cases) {
    MeteredSource metered;
    metered.Known = true;
    metered.VolumePercent = c.Percent;
    metered.VolumeDb = c.Db;
    metered.Muted = c.Muted;
    Form.ShowSources({}, metered);
    EXPECT_EQ(Form.VolumeNoteLabel->text(), c.Note);
    EXPECT_EQ(Form.FullVolumeButton->isVisible(), !c.Note.isEmpty()) << c.Percent;
  }
  int presses = 0;
  Form.SetFullVolume = [&presses] { ++presses; };
  QTest::mouseClick(Form.FullVolumeButton, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
  Form.hide();
}

// The added panels draw on the dialog below the settings panel, as far apart as the designed
// panels, leaving no empty strip: the input panel's frame, not the dialog's background, at its left
// edge, the list box in its first row and the check box in its second; then the standards panel
// with its four rows; the buttons end the dialog below them.
TEST_F(SettingsDialog, TheAddedPanelsAreDrawnAboveTheButtonsAtTheFoot) {
  Form.ShowSources({}, {});
  Form.FillDialog(Settings{"-12", 420, false, true, true, 0, 0, ""});
  const QImage picture = Form.grab().toImage();
  ASSERT_EQ(picture.size(), QSize(337, 595));
  const int top = Form.InputPanel->y();
  const QRgb background = picture.pixel(4, top + 30);
  EXPECT_NE(picture.pixel(8, top + 30), background) << "no panel frame at the row's left edge";
  EXPECT_NE(picture.pixel(8, top + 70), background) << "the panel ends before its second row";
  EXPECT_NE(picture.pixel(70, top + 5 + 12), picture.pixel(4, top + 5 + 12)) << "no list box";
  const auto rowDrawn = [&](QWidget* control) {
    const QRect box = control->geometry().translated(control->parentWidget()->pos());
    int drawn = 0;
    for (int x = box.left(); x <= box.right(); ++x) drawn += picture.pixel(x, box.center().y()) != background;
    return drawn;
  };
  for (QWidget* control : {static_cast<QWidget*>(Form.StartAtLoginBox), static_cast<QWidget*>(Form.MeterChoice),
                           static_cast<QWidget*>(Form.TruePeakChoice), static_cast<QWidget*>(Form.PeakReadoutBox),
                           static_cast<QWidget*>(Form.LoudnessBox),
                           static_cast<QWidget*>(Form.LoudnessTargetChoice)}) {
    EXPECT_GT(rowDrawn(control), 10) << control->metaObject()->className() << " row is empty";
  }
  // Top to bottom: the settings panel, the added panels, then the buttons, the last of all.
  const int designGap = Form.Panel2->geometry().top() - Form.Panel1->geometry().bottom();
  EXPECT_EQ(Form.InputPanel->geometry().top() - Form.Panel2->geometry().bottom(), designGap);
  EXPECT_EQ(Form.StandardsPanel->geometry().top() - Form.InputPanel->geometry().bottom(), designGap);
  const QRect added = Form.StandardsPanel->geometry();
  for (QPushButton* button : {Form.Button1, Form.Button2}) {
    EXPECT_GT(button->geometry().top(), added.bottom());
    EXPECT_EQ(Form.height() - 1 - button->geometry().bottom(), 8) << "not at the dialog's foot";
    EXPECT_EQ(Form.childAt(button->geometry().center()), button);
  }
  // Every control of the panel lies inside it, clear of the others.
  const QList<QWidget*> rows = Form.StandardsPanel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* control : rows) {
    EXPECT_TRUE(Form.StandardsPanel->rect().adjusted(2, 2, -2, -2).contains(control->geometry()))
        << control->metaObject()->className() << " leaves the panel";
    for (QWidget* other : rows) {
      if (other == control) continue;
      EXPECT_FALSE(control->geometry().intersects(other->geometry()));
    }
  }
}

}  // namespace
}  // namespace ppm
