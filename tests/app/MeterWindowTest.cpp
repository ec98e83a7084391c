// The meter window on the offscreen platform, with the scripted device standing for the sound
// input and a real settings file in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "app/MeterControls.h"
#include "app/SourceText.h"
#include "settings/qt/QSettingsBackend.h"
#include "app/Unit2.h"
#include "app/unit1.h"
#include "tests/app/MeterWindowFixture.h"
#include "tests/support/ScriptedWaveInput.h"

namespace ppm {
namespace {

using test::MeterWindow;
using test::ScriptedWaveInput;
using test::WaveCall;

TEST_F(MeterWindow, AFirstStartOpensAt200200420WideWithTheStripAndPaintsOnce) {
  Start();
  EXPECT_EQ(Form1->geometry(), QRect(200, 200, 420, 190));
  EXPECT_EQ(Form1->windowTitle(), QStringLiteral(" PPM"));
  EXPECT_EQ(Form1->Meter().Capture().BuffersOut, 3);
  EXPECT_EQ(Device->CountOf(WaveCall::Start), 1);
  EXPECT_EQ(Form1->FormPaintCount(), 1);
  // Topmost from creation; the first paint applies the stored (here: fallback) OnTop, false.
  EXPECT_FALSE(Form1->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("-12"));
  EXPECT_FALSE(QFile::exists(Path)) << "nothing is stored before a write pass";
  // The face is painted: the bevel's top strip at its colour.
  EXPECT_EQ(Form1->Surface().pixel(200, 2), qRgb(32, 32, 26));
}

// A window dragged partly off the screen opens where it was left.
TEST_F(MeterWindow, StoredSettingsGiveSizePositionAndTopmost) {
  Start(QStringLiteral("[General]\ncal=-20\nSize=600\nontop=1\nShowMS=0\nleft=-580\ntop=40\n"));
  EXPECT_EQ(Form1->geometry(), QRect(-580, 40, 600, 212));
  EXPECT_TRUE(Form1->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("-20"));
}

// Stored sizes and positions far outside what a screen shows: the window is one a person can see
// and reach, and its pictures never outgrow the widest screen. Sizes and positions a screen does
// show are taken as stored (the cases above and below).
struct StoredPlaceCase {
  const char* Name;
  const char* Stored;
  int Width;  // -1: the widest screen's width
  QPoint Place;
};

std::ostream& operator<<(std::ostream& os, const StoredPlaceCase& c) { return os << c.Name; }

class StoredPlace : public MeterWindow, public ::testing::WithParamInterface<StoredPlaceCase> {};

TEST_P(StoredPlace, GivesAWindowAPersonCanSeeAndReach) {
  Start(QStringLiteral("[General]\nShowMS=1\n") + QString::fromUtf8(GetParam().Stored));
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  const int width = GetParam().Width < 0 ? screenWidth : GetParam().Width;
  EXPECT_EQ(Form1->geometry(), QRect(GetParam().Place, QSize(width, width * 210 / 462)));
  EXPECT_LE(Form1->Surface().width(), screenWidth);
  // What is stored stays as it was: the dialog shows it, and only OK writes it.
  EXPECT_EQ(QSettings(Path, QSettings::IniFormat).value(QStringLiteral("Size")).toString().toStdString(),
            std::string(GetParam().Stored).substr(5, std::string(GetParam().Stored).find('\n') - 5));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StoredPlace,
    ::testing::Values(
        StoredPlaceCase{"TheSmallest", "Size=50\nleft=10\ntop=20\n", 50, {10, 20}},
        StoredPlaceCase{"JustBelowTheSmallest", "Size=49\nleft=10\ntop=20\n", 50, {10, 20}},
        StoredPlaceCase{"Zero", "Size=0\nleft=10\ntop=20\n", 50, {10, 20}},
        StoredPlaceCase{"TheMostNegative", "Size=-2147483648\nleft=10\ntop=20\n", 50, {10, 20}},
        StoredPlaceCase{"WiderThanAnyScreen", "Size=30000\nleft=0\ntop=0\n", -1, {0, 0}},
        StoredPlaceCase{"TheLargest", "Size=2147483647\nleft=0\ntop=0\n", -1, {0, 0}},
        StoredPlaceCase{"AtTheFarPositiveEnd", "Size=420\nleft=2147483647\ntop=2147483647\n", 420, {200, 200}},
        StoredPlaceCase{"AtTheFarNegativeEnd", "Size=420\nleft=-2147483648\ntop=-2147483648\n", 420, {200, 200}},
        StoredPlaceCase{"JustOnTheScreenAtTheLeft", "Size=420\nleft=-419\ntop=-189\n", 420, {-419, -189}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MeterWindow, EveryReturnedBufferRunsTheCycleAndKeepsThreeQueued) {
  Start();
  for (int i = 0; i < 4; ++i) OneBuffer();
  EXPECT_EQ(Form1->Meter().Capture().BuffersOut, 3);
  EXPECT_EQ(Device->CountOf(WaveCall::UnprepareHeader), 4);
  EXPECT_EQ(Form1->Meter().Needles().NeedleA, 1);
  EXPECT_EQ(Form2->Label14->text(), QStringLiteral("4 dB"));
}

// Buffers the device returns on the window's thread (the sound input's loop runs there) wait for
// the loop's next wake-up, never running their cycle inside the device's call, and are all taken
// then, in the order they came; from a loop on a thread of its own they reach the window too.
TEST_F(MeterWindow, ReturnedBuffersRunTheirCyclesAtTheLoopsNextWakeUpInOrder) {
  Start();
  const int before = Device->CountOf(WaveCall::UnprepareHeader);
  const std::vector<std::byte> silence(BufferBytes);
  ASSERT_TRUE(Device->ReturnNext(silence));
  ASSERT_TRUE(Device->ReturnNext(silence));
  EXPECT_EQ(Device->CountOf(WaveCall::UnprepareHeader), before) << "a cycle ran inside the call";
  QApplication::processEvents();
  EXPECT_EQ(Device->CountOf(WaveCall::UnprepareHeader), before + 2);
  EXPECT_EQ(Form1->Meter().Capture().BuffersOut, 3);

  std::thread loop([&] { Device->ReturnNext(silence); });
  loop.join();
  Settle();
  EXPECT_EQ(Device->CountOf(WaveCall::UnprepareHeader), before + 3);
  EXPECT_EQ(Form1->Meter().Capture().BuffersOut, 3);
}

TEST_F(MeterWindow, TheMSButtonSwitchesLabelsAndRepaintsAtOnce) {
  Start();
  const int paints = Form1->FormPaintCount();
  QTest::mouseClick(Form1->MSbutton, Qt::LeftButton);
  EXPECT_TRUE(Form1->MSModeOn());
  EXPECT_TRUE(Form1->MSbutton->isChecked());
  EXPECT_EQ(Form1->Label2->text(), QStringLiteral("M"));
  EXPECT_EQ(Form1->Label3->text(), QStringLiteral("S"));
  EXPECT_EQ(Form1->FormPaintCount(), paints + 1);
  EXPECT_EQ(Form1->Meter().Mode(), DialMode::MSMinus6) << "the stored law is the -6 dB one";

  QTest::mouseClick(Form1->MSbutton, Qt::LeftButton);
  EXPECT_FALSE(Form1->MSModeOn());
  EXPECT_FALSE(Form1->MSbutton->isChecked());
  EXPECT_EQ(Form1->Label2->text(), QStringLiteral("A"));
  EXPECT_EQ(Form1->Label3->text(), QStringLiteral("B"));
  EXPECT_EQ(Form1->Meter().Mode(), DialMode::AB);

  // A press released outside the button does nothing.
  QTest::mousePress(Form1->MSbutton, Qt::LeftButton);
  QTest::mouseRelease(Form1->MSbutton, Qt::LeftButton, {}, QPoint(200, 200));
  EXPECT_FALSE(Form1->MSModeOn());
}

TEST_F(MeterWindow, DoubleClicksToggleTheStripButNotOnTheControls) {
  Start();
  const auto& geometry = Form1->Layout();
  QTest::mouseDClick(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
  EXPECT_EQ(Form1->height(), geometry.HeightCompact);
  QTest::mouseDClick(Form1->Label2, Qt::LeftButton);
  EXPECT_EQ(Form1->height(), geometry.HeightCompact);
  QTest::mouseDClick(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
  EXPECT_EQ(Form1->height(), geometry.HeightFull);
}

// A fixed-size window: its minimum and maximum size are its size at the start, after the start
// width and through each change of the label strip, so that no window manager offers another.
TEST_F(MeterWindow, TheWindowIsFixedAtItsSizeThroughEveryChange) {
  Start(QStringLiteral("[General]\nSize=600\nShowMS=1\n"));
  const auto fixed = [this] {
    return Form1->minimumSize() == Form1->size() && Form1->maximumSize() == Form1->size();
  };
  EXPECT_EQ(Form1->size(), QSize(600, Form1->Layout().HeightFull));
  EXPECT_TRUE(fixed());
  for (int click = 0; click < 2; ++click) {
    QTest::mouseDClick(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
    EXPECT_EQ(Form1->height(), click == 0 ? Form1->Layout().HeightCompact : Form1->Layout().HeightFull);
    EXPECT_TRUE(fixed()) << "after double-click " << click;
  }
  ASSERT_NE(Form1->windowHandle(), nullptr);
  EXPECT_EQ(Form1->windowHandle()->minimumSize(), Form1->windowHandle()->maximumSize());
}

TEST_F(MeterWindow, ALeftDragMovesTheWindowByTheCursorButNotFromAControl) {
  Start();
  const QPoint start = Form1->pos();
  const QPoint grab = Form1->mapToGlobal(SurfacePoint());
  QCursor::setPos(grab);
  QTest::mousePress(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
  QCursor::setPos(grab + QPoint(35, -20));
  QMouseEvent move(QEvent::MouseMove, SurfacePoint(), grab + QPoint(35, -20), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form1.get(), &move);
  QTest::mouseRelease(Form1.get(), Qt::LeftButton, {}, SurfacePoint());
  EXPECT_EQ(Form1->pos(), start + QPoint(35, -20));

  // From a label: no drag starts.
  const QPoint moved = Form1->pos();
  QTest::mousePress(Form1->Label3, Qt::LeftButton);
  QCursor::setPos(QCursor::pos() + QPoint(50, 50));
  QMouseEvent move2(QEvent::MouseMove, SurfacePoint(), QCursor::pos(), Qt::NoButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(Form1.get(), &move2);
  QTest::mouseRelease(Form1->Label3, Qt::LeftButton);
  EXPECT_EQ(Form1->pos(), moved);
}

TEST_F(MeterWindow, RightClicksOnTheControlsOpenNoDialog) {
  Start();
  bool shown = false;
  for (QWidget* control : {static_cast<QWidget*>(Form1->Label2), static_cast<QWidget*>(Form1->Label3),
                           static_cast<QWidget*>(Form1->MSbutton)}) {
    WhileDialogShows([](TForm2&) {}, [](TForm2& dialog) { dialog.Button1->click(); }, &shown);
    QTest::mouseClick(control, Qt::RightButton);
    QTest::qWait(100);
  }
  EXPECT_FALSE(shown);
  EXPECT_FALSE(Form1->MSModeOn());
}

TEST_F(MeterWindow, ConfirmingTheDialogAppliesAndStoresAllSevenValues) {
  Start(QStringLiteral("[General]\nSize=462\nleft=10\ntop=20\n"));
  bool shown = false;
  WhileDialogShows(
      [](TForm2& dialog) {
        dialog.Edit1->setText(QStringLiteral("-18"));
        dialog.Edit2->setText(QStringLiteral("300"));
        dialog.CheckBox1->setChecked(false);
        dialog.CheckBox2->setChecked(true);
        dialog.RadioButton4->setChecked(true);
      },
      [](TForm2& dialog) { dialog.Button1->click(); }, &shown);
  QTest::mouseClick(Form1.get(), Qt::RightButton, {}, SurfacePoint());
  ASSERT_TRUE(shown);

  EXPECT_EQ(Form1->CurrentSettings().CalText, "-18");
  EXPECT_EQ(Form1->height(), Form1->Layout().HeightCompact);
  EXPECT_EQ(Form1->width(), 462) << "the size takes effect at the next start";
  EXPECT_TRUE(Form1->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
  QSettings stored(Path, QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("cal")).toString(), QStringLiteral("-18"));
  EXPECT_EQ(stored.value(QStringLiteral("Size")).toInt(), 300);
  EXPECT_EQ(stored.value(QStringLiteral("ontop")).toInt(), 1);
  EXPECT_EQ(stored.value(QStringLiteral("ShowMS")).toInt(), 0);
  EXPECT_EQ(stored.value(QStringLiteral("Msix")).toInt(), 0);
  EXPECT_EQ(stored.value(QStringLiteral("left")).toInt(), 10);
  EXPECT_EQ(stored.value(QStringLiteral("top")).toInt(), 20);
}

TEST_F(MeterWindow, ACalibrationTypedButNotConfirmedActsAtOnceAndIsPutBackOnCancel) {
  Start();
  bool shown = false;
  WhileDialogShows(
      [this](TForm2& dialog) {
        dialog.Edit1->setText(QStringLiteral("-20"));
        ASSERT_TRUE(Device->ReturnNext());
        Settle();
        EXPECT_EQ(dialog.Label14->text(), QStringLiteral("12 dB"));
      },
      [](TForm2& dialog) { dialog.close(); }, &shown);
  QTest::mouseClick(Form1.get(), Qt::RightButton, {}, SurfacePoint());
  ASSERT_TRUE(shown);
  EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("-12"));
  EXPECT_EQ(Form1->CurrentSettings().CalText, "-12");
  EXPECT_FALSE(QFile::exists(Path));
}

TEST_F(MeterWindow, ASizeThatIsNoIntegerKeepsTheCalibrationAndStoresNothing) {
  Start();
  bool shown = false;
  bool errorShown = false;
  WhileDialogShows(
      [](TForm2& dialog) {
        dialog.Edit1->setText(QStringLiteral("-15"));
        dialog.Edit2->setText(QStringLiteral("4.2e2"));
      },
      [&errorShown](TForm2& dialog) {
        dialog.Button1->click();
        // The conversion error's box comes up next; read and dismiss it.
        QTimer::singleShot(50, [&errorShown] {
          QWidget* box = QApplication::activeModalWidget();
          if (box == nullptr) return;
          errorShown = box->windowTitle() == QStringLiteral("PPM");
          box->close();
        });
      },
      &shown);
  QTest::mouseClick(Form1.get(), Qt::RightButton, {}, SurfacePoint());
  ASSERT_TRUE(shown);
  EXPECT_TRUE(errorShown);
  EXPECT_EQ(Form1->CurrentSettings().CalText, "-15");
  EXPECT_FALSE(QFile::exists(Path));
}

TEST_F(MeterWindow, ACloseRequestDrainsTheCaptureThenClosesAndStoresThePosition) {
  Start(QStringLiteral("[General]\nleft=30\ntop=40\n"));
  Form1->move(70, 90);
  EXPECT_FALSE(Form1->close()) << "the first request is refused";
  EXPECT_EQ(Device->CountOf(WaveCall::Reset), 1);
  EXPECT_TRUE(Form1->isVisible());
  Settle();  // the three returned buffers run through the cycle; the last one closes
  EXPECT_EQ(Device->CountOf(WaveCall::Close), 1);
  EXPECT_EQ(Device->CountOf(WaveCall::PrepareHeader), 3);
  EXPECT_FALSE(Form1->isVisible());
  QSettings stored(Path, QSettings::IniFormat);
  EXPECT_EQ(stored.value(QStringLiteral("left")).toInt(), 70);
  EXPECT_EQ(stored.value(QStringLiteral("top")).toInt(), 90);
}

}  // namespace
}  // namespace ppm

namespace ppm {
namespace {

using test::MeterWindow;

// Run in its own CTest entry under a German locale (LC_ALL=de_DE.UTF-8, with the build's own
// compiled locale); once the QApplication exists the C library reads and writes numbers with a
// comma, and QLocale::system() gives the comma as the decimal separator.
TEST_F(MeterWindow, UnderACommaLocaleTheCalibrationReadsAndShowsACommaDecimal) {
  if (QLocale::system().decimalPoint() != QStringLiteral(",") ||
      std::strtod("1,5", nullptr) != 1.5) {
    GTEST_SKIP() << "needs LC_ALL=de_DE.UTF-8; its CTest entry sets it";
  }
  Start(QStringLiteral("[General]\ncal=\"-12,5\"\nSize=462\nPeakReadout=1\n"));
  EXPECT_EQ(Form2->Edit1->text(), QStringLiteral("-12,5"));

  std::vector<std::byte> fullScale(BufferBytes);
  for (std::size_t i = 0; i < fullScale.size(); i += 2) {
    fullScale[i] = std::byte{0xFF};
    fullScale[i + 1] = std::byte{0x7F};
  }
  ASSERT_TRUE(Device->ReturnNext(fullScale));
  Settle();
  EXPECT_EQ(Form2->Label14->text(), QStringLiteral("4,5 dB"));
  EXPECT_NE(Form2->Edit1->palette().color(QPalette::Base), QColor(Qt::red));
  // -12.5 dBFS: divisor 12, peak 32748, level index 2729, between the marks at 2598 (237) and
  // 3277 (255): 237 + 131 * 18 / 679 = 240.47, position 240.
  EXPECT_EQ(Form1->Meter().Needles().NeedleA, 240);
  // The peak readout too: 32767 is just below full scale, 0.0003 dB, which shows as zero: no sign.
  EXPECT_EQ(Form1->Meter().PeakReadoutText(ReadoutSide::Left), "0,0");
  // And the input's volume in the tooltip and the dialog's input row.
  MeteredSource metered;
  metered.Known = true;
  metered.VolumePercent = 65;
  metered.VolumeDb = -11.2252;
  EXPECT_EQ(VolumeNote(metered), QStringLiteral("Input volume 65 %: readings 11,2 dB low"));
}

}  // namespace
}  // namespace ppm
