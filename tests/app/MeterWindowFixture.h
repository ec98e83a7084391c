#pragma once
// The meter window on the offscreen platform, with the scripted device standing for the sound
// input and, unless a test gives another store, a real settings file in a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

#include "app/MeterStart.h"
#include "app/Unit2.h"
#include "app/unit1.h"
#include "settings/qt/QSettingsBackend.h"
#include "tests/support/ScriptedWaveInput.h"
// After the scripted device: its test::CaptureBuffer, a function, would hide the buffer type there.
#include "tests/levels/ToneSequence.h"

namespace ppm::test {

class MeterWindow : public ::testing::Test {
 protected:
  // Writes the settings file as text before any QSettings opens it; empty text: a first run.
  void Start(const QString& storedSettings = {}) {
    ASSERT_TRUE(Folder.isValid());
    Path = Folder.filePath(QStringLiteral("Korvane.conf"));
    if (!storedSettings.isEmpty()) {
      QFile file(Path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
      QTextStream(&file) << storedSettings;
    }
    StartWith(std::make_unique<QSettingsBackend>(Path));
  }

  // Starts the meter on the given settings backend and, if given, the device's choice of input.
  void StartWith(std::unique_ptr<SettingsBackend> store, SoundSources* sources = nullptr) {
    auto device = std::make_unique<ScriptedWaveInput>();
    Device = device.get();
    MeterStartOptions options;
    options.Instance = Instance;
    MeterWindows windows;
    StartMeter(windows, {std::move(device), std::move(store), sources}, options, nullptr);
    Form1 = std::move(windows.Form1);
    Form2 = std::move(windows.Form2);
    Form1->ShowAtStart();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1.get()));
    Settle();
  }

  void TearDown() override {
    // The device goes with the window; nothing may reach the window after it.
    Form1.reset();
    Form2.reset();
  }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  // The device returns its oldest buffer filled with silence and the window handles the event.
  void OneBuffer() {
    const std::vector<std::byte> silence(BufferBytes);
    ASSERT_TRUE(Device->ReturnNext(silence));
    Settle();
  }

  // Buffers of a 1 kHz tone at dbfs on both channels, for that many seconds.
  void Tone(double dbfs, double seconds) {
    test::ToneSequence tone({test::Tone(seconds, dbfs)});
    std::array<double, 2 * FramesPerBuffer> frames{};
    while (!tone.Done()) {
      const auto block = test::CaptureBuffer(frames, tone.Fill(frames));
      ASSERT_TRUE(Device->ReturnNext(block));
      QApplication::processEvents();
    }
    Settle();
  }

  // A left-button drag on the window: pressed at local (in the window's own area), the pointer
  // moved to each offset from the press in turn, then released. The window follows the cursor's
  // place on the screen, not the event's, so the cursor goes along with every move.
  void Drag(QPoint local, std::initializer_list<QPoint> offsets) {
    const QPoint grab = Form1->mapToGlobal(local);
    QCursor::setPos(grab);
    QTest::mousePress(Form1.get(), Qt::LeftButton, {}, local);
    for (const QPoint offset : offsets) {
      QCursor::setPos(grab + offset);
      QMouseEvent move(QEvent::MouseMove, local, grab + offset, Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(Form1.get(), &move);
    }
    QTest::mouseRelease(Form1.get(), Qt::LeftButton, {}, local);
  }

  QPoint SurfacePoint() const { return {Form1->Meter().Geometry().LampAX - 20, Form1->Meter().Geometry().LampTop}; }

  // Opens the settings dialog with a right click, sets its controls as set does, and confirms it
  // with OK.
  void ConfirmDialog(const std::function<void(TForm2&)>& set) {
    bool shown = false;
    WhileDialogShows(set, [](TForm2& dialog) { dialog.Button1->click(); }, &shown);
    QTest::mouseClick(Form1.get(), Qt::RightButton, {}, SurfacePoint());
    ASSERT_TRUE(shown);
    Settle();
  }

  // The window's size is fixed, as the window manager is told: its least and greatest sizes are
  // its size.
  bool Fixed() const {
    return Form1->minimumSize() == Form1->size() && Form1->maximumSize() == Form1->size();
  }

  // Runs check while the next modal dialog is up, then ends it with end.
  static void WhileDialogShows(const std::function<void(TForm2&)>& check,
                               const std::function<void(TForm2&)>& end, bool* shown) {
    QTimer::singleShot(50, [=] {
      auto* dialog = qobject_cast<TForm2*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      *shown = true;
      check(*dialog);
      end(*dialog);
    });
  }

  QTemporaryDir Folder;
  QString Path;
  QString Instance;  // the meter's name (--instance), set before Start; none by default
  ScriptedWaveInput* Device = nullptr;
  std::unique_ptr<TForm1> Form1;
  std::unique_ptr<TForm2> Form2;
};

}  // namespace ppm::test
