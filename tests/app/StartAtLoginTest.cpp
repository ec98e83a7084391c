// "Start at login" through the meter window's dialog, in a configuration folder of its own: OK
// writes or removes the autostart entry, Cancel never touches it, the box shows the entry as it
// finds it, and a failure shows the default error box. The entry's text is checked with the
// desktop's own validator.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>

#include "app/AutostartEntry.h"
#include "tests/app/MeterWindowFixture.h"

namespace ppm {
namespace {

// desktop-file-validate's verdict on a desktop entry: empty when the file is valid and it has
// nothing to say, else what it says. Without the validator the check is left out, and says so.
::testing::AssertionResult ValidDesktopEntry(const QString& path) {
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  if (validator.isEmpty()) {
    std::fprintf(stderr, "desktop-file-validate is not installed: the entry is not validated\n");
    return ::testing::AssertionSuccess();
  }
  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(validator, {path});
  if (!run.waitForFinished(10000)) return ::testing::AssertionFailure() << "validator hangs";
  const QString said = QString::fromUtf8(run.readAll()).trimmed();
  if (run.exitCode() != 0 || !said.isEmpty()) {
    return ::testing::AssertionFailure() << said.toStdString();
  }
  return ::testing::AssertionSuccess();
}

QString FileText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class StartAtLogin : public test::MeterWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Config.isValid());
    SavedConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(Config.path()));
  }
  void TearDown() override {
    MeterWindow::TearDown();
    qputenv("XDG_CONFIG_HOME", SavedConfigHome);
  }

  QString Entry(const QString& fileName) const {
    return Config.filePath(QStringLiteral("autostart/") + fileName);
  }

  // Opens the dialog with a right-click and answers what the box showed at the opening; during
  // runs while it is up, then OK (or, with ok false, the close button) ends it. An error box
  // that follows is read into ErrorText and dismissed.
  bool OpenDialog(const std::function<void(TForm2&)>& during, bool ok) {
    bool shown = false;
    bool tickedAtOpening = false;
    ErrorText.clear();
    WhileDialogShows(
        [&](TForm2& dialog) {
          tickedAtOpening = dialog.StartAtLoginBox->isChecked();
          during(dialog);
        },
        [this, ok](TForm2& dialog) {
          QTimer::singleShot(50, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            ErrorText = box->text();
            ErrorCaption = box->windowTitle();
            box->close();
          });
          if (ok) {
            dialog.Button1->click();
          } else {
            dialog.close();
          }
        },
        &shown);
    QTest::mouseClick(Form1.get(), Qt::RightButton, {}, SurfacePoint());
    EXPECT_TRUE(shown);
    QTest::qWait(100);
    return tickedAtOpening;
  }

  static void Tick(TForm2& dialog) { dialog.StartAtLoginBox->setChecked(true); }
  static void Untick(TForm2& dialog) { dialog.StartAtLoginBox->setChecked(false); }

  QTemporaryDir Config;
  QByteArray SavedConfigHome;
  QString ErrorText;
  QString ErrorCaption;
};

struct EntryCase {
  const char* Name;
  const char* Instance;  // --instance, or none
  const char* FileName;
  const char* EntryName;
  const char* Exec;
};

class StartAtLoginEntry : public StartAtLogin, public testing::WithParamInterface<EntryCase> {};

TEST_P(StartAtLoginEntry, TickedAndOkWritesAValidEntryUntickedAndOkRemovesIt) {
  const EntryCase& c = GetParam();
  Instance = QString::fromUtf8(c.Instance);
  Start();
  Form2->SetAutostartProgram(QStringLiteral("ppm-meter"));
  const QString entry = Entry(QString::fromUtf8(c.FileName));

  EXPECT_FALSE(OpenDialog(Tick, true)) << "ticked without an entry";
  ASSERT_TRUE(QFile::exists(entry));
  EXPECT_TRUE(ErrorText.isEmpty()) << ErrorText.toStdString();
  const QString text = FileText(entry);
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n"))) << text.toStdString();
  for (const QString& line :
       {QStringLiteral("Type=Application"), QStringLiteral("Name=") + QString::fromUtf8(c.EntryName),
        QStringLiteral("Exec=") + QString::fromUtf8(c.Exec), QStringLiteral("Icon=com.moswick.Korvane")}) {
    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(line)) << line.toStdString() << " not in\n"
                                                              << text.toStdString();
  }
  EXPECT_TRUE(ValidDesktopEntry(entry));
  EXPECT_TRUE(QDir(Config.filePath(QStringLiteral("autostart"))).entryList(QDir::Files | QDir::Hidden).size() == 1)
      << "a temporary file was left beside the entry";

  EXPECT_TRUE(OpenDialog(Untick, true)) << "unticked with the entry there";
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_TRUE(ErrorText.isEmpty()) << ErrorText.toStdString();
  EXPECT_FALSE(OpenDialog([](TForm2&) {}, true)) << "ticked after the entry was removed";
  EXPECT_FALSE(QFile::exists(entry));
}

INSTANTIATE_TEST_SUITE_P(
    Meters, StartAtLoginEntry,
    testing::Values(EntryCase{"TheMeter", "", "com.moswick.Korvane.desktop", "Korvane", "ppm-meter"},
                    EntryCase{"ANamedMeter", "mic", "com.moswick.Korvane-mic.desktop", "Korvane (mic)",
                              "ppm-meter --instance mic"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The box is no stored setting: it shows whether the entry is there when the dialog opens, also
// when another program put it there or took it away.
TEST_F(StartAtLogin, TheBoxShowsWhetherTheEntryIsThereWhenTheDialogOpens) {
  Start();
  const QString entry = Entry(QStringLiteral("com.moswick.Korvane.desktop"));
  ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).path()));
  QFile made(entry);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  EXPECT_TRUE(OpenDialog([](TForm2&) {}, false));
  ASSERT_TRUE(QFile::remove(entry));
  EXPECT_FALSE(OpenDialog([](TForm2&) {}, false));
  EXPECT_FALSE(QSettings(Path, QSettings::IniFormat).contains(QStringLiteral("StartAtLogin")));
}

// Leaving the dialog without OK neither writes nor removes the entry.
TEST_F(StartAtLogin, CancelNeverTouchesTheEntry) {
  Start();
  const QString entry = Entry(QStringLiteral("com.moswick.Korvane.desktop"));
  OpenDialog(Tick, false);
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_FALSE(QDir(Config.filePath(QStringLiteral("autostart"))).exists());

  OpenDialog(Tick, true);
  ASSERT_TRUE(QFile::exists(entry));
  const QString written = FileText(entry);
  EXPECT_TRUE(OpenDialog(Untick, false));
  EXPECT_EQ(FileText(entry), written);
}

// A folder that cannot take the entry (here a file stands where the folder would be, which no
// permission overrides), and an entry that cannot be removed (a folder stands in its place): the
// default error box names the file and the reason, and the rest of the confirm goes on.
TEST_F(StartAtLogin, AWriteOrRemovalThatFailsShowsTheErrorBoxAndTheConfirmGoesOn) {
  Start();
  const QString folder = Config.filePath(QStringLiteral("autostart"));
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString entry = Entry(QStringLiteral("com.moswick.Korvane.desktop"));
  OpenDialog(
      [](TForm2& dialog) {
        Tick(dialog);
        dialog.Edit1->setText(QStringLiteral("-18"));
      },
      true);
  EXPECT_TRUE(ErrorText.startsWith(QStringLiteral("Cannot write the autostart entry ") + entry + QStringLiteral(": ")))
      << ErrorText.toStdString();
  EXPECT_GT(ErrorText.size(), (QStringLiteral("Cannot write the autostart entry ") + entry + QStringLiteral(": ")).size())
      << "no reason given";
  EXPECT_EQ(ErrorCaption, QStringLiteral("PPM"));
  EXPECT_EQ(QSettings(Path, QSettings::IniFormat).value(QStringLiteral("cal")).toString(), QStringLiteral("-18"))
      << "the settings were not stored after the box";

  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().mkpath(entry + QStringLiteral("/inside")));
  EXPECT_TRUE(OpenDialog(Untick, true));
  EXPECT_TRUE(ErrorText.startsWith(QStringLiteral("Cannot remove the autostart entry ") + entry + QStringLiteral(": ")))
      << ErrorText.toStdString();
  OneBuffer();
  EXPECT_EQ(Form1->Meter().Capture().BuffersOut, 3) << "the meter stopped after the box";
}

// Exec runs the meter however its path is written: reserved characters quoted, a backslash and
// a per cent sign escaped as the desktop entry rules want them. Each entry passes the validator.
TEST(AutostartEntryText, QuotesTheProgramWhereItNeedsIt) {
  struct Case {
    const char* Program;
    const char* Exec;
  };
  const Case cases[] = {
      {"ppm-meter", "ppm-meter --instance mic"},
      {"/usr/local/bin/ppm-meter", "/usr/local/bin/ppm-meter --instance mic"},
      {"/home/a b/build/ppm-meter", "\"/home/a b/build/ppm-meter\" --instance mic"},
      {"/opt/100%/ppm-meter", "/opt/100%%/ppm-meter --instance mic"},
      {"/x/$H\\y/ppm-meter", "\"/x/\\\\$H\\\\\\\\y/ppm-meter\" --instance mic"},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const Case& c : cases) {
    const QString text = AutostartEntryText(QStringLiteral("mic"), QString::fromUtf8(c.Program));
    EXPECT_TRUE(text.split(QLatin1Char('\n')).contains(QStringLiteral("Exec=") + QString::fromUtf8(c.Exec)))
        << text.toStdString();
    const QString path = folder.filePath(QStringLiteral("com.moswick.Korvane-mic.desktop"));
    WriteAutostartEntry(path, text);
    EXPECT_TRUE(ValidDesktopEntry(path)) << c.Program;
  }
}

}  // namespace
}  // namespace ppm
