// The store through a real QSettings file in a temporary folder. QSettings caches a file per
// process and hands back the types it was given, so a fixture file is written as plain text to a
// fresh path before anything opens it, and a written file is read back through a fresh copy.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include "settings/qt/QSettingsBackend.h"
#include "settings/Settings.h"
#include "tests/settings/FirstRunValues.h"
#include "settings/qt/SettingsPath.h"

namespace ppm {
namespace {

class SettingsFile : public testing::Test {
 protected:
  QString FreshPath() { return Dir.filePath(QStringLiteral("Korvane%1.conf").arg(++Count)); }

  QString FileWith(const QByteArray& text) {
    const QString path = FreshPath();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }

  // A copy that no QSettings of this process has seen, so that it is parsed from its text.
  QString FreshCopy(const QString& path) {
    const QString copy = FreshPath();
    EXPECT_TRUE(QFile::copy(path, copy));
    return copy;
  }

  static Settings Read(const QString& path) {
    QSettingsBackend backend(path);
    Settings settings;
    ReadSettings(settings, backend);
    return settings;
  }

  static QByteArray TextOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // The value names the file holds, read from its lines, sorted.
  static QStringList NamesIn(const QString& path) {
    QStringList names;
    for (const QByteArray& line : TextOf(path).split('\n')) {
      const qsizetype equals = line.indexOf('=');
      if (equals > 0 && !line.startsWith('[')) {
        names << QString::fromUtf8(line.left(equals));
      }
    }
    names.sort();
    return names;
  }

  QTemporaryDir Dir;
  int Count = 0;
};

TEST_F(SettingsFile, FirstRunReadsTheFallbacksAndWritesNothing) {
  const QString path = Dir.filePath(QStringLiteral("Moswick/Korvane.conf"));
  const Settings settings = Read(path);
  test::ExpectFirstRunValues(settings);
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(SettingsFile, AConfirmStoresEveryValueThatTheNextStartReads) {
  const QString path = Dir.filePath(QStringLiteral("Moswick/Korvane.conf"));
  Settings confirmed;
  // A leading blank, a typographic minus and a comma locale's decimal: one text, as typed.
  confirmed.CalText = " \xe2\x88\x92" "12,5";
  confirmed.MeterSize = 300;
  confirmed.OnTop = true;
  confirmed.ShowMS = false;
  confirmed.Msix = false;
  confirmed.Source = "alsa_input.pci-0000_00_1f.3.analog-stereo";
  confirmed.Needles = Ballistics::IecIIa;
  confirmed.TruePeakLamps = true;
  confirmed.PeakReadout = true;
  confirmed.Loudness = true;
  confirmed.LoudnessTarget = -24;
  confirmed.Correlation = true;
  confirmed.Goniometer = true;
  QSettingsBackend backend(path);
  WriteSettings(confirmed, backend, -1200, 5);

  EXPECT_EQ(NamesIn(path),
            (QStringList{"Ballistics", "Correlation", "Goniometer", "Loudness", "LoudnessTarget", "Msix",
                         "OverLamps", "PeakReadout",
                         "ShowMS", "Size", "Source",
                         "cal", "left", "ontop", "top"}));
  const Settings next = Read(FreshCopy(path));
  EXPECT_EQ(next.Source, "alsa_input.pci-0000_00_1f.3.analog-stereo");
  EXPECT_EQ(next.CalText, " \xe2\x88\x92" "12,5");
  EXPECT_EQ(next.MeterSize, 300);
  EXPECT_TRUE(next.OnTop);
  EXPECT_FALSE(next.ShowMS);
  EXPECT_FALSE(next.Msix);
  EXPECT_EQ(next.StartLeft, -1200);
  EXPECT_EQ(next.StartTop, 5);
  EXPECT_EQ(next.Needles, Ballistics::IecIIa);
  EXPECT_TRUE(next.TruePeakLamps);
  EXPECT_TRUE(next.PeakReadout);
  EXPECT_TRUE(next.Loudness);
  EXPECT_EQ(next.LoudnessTarget, -24);
  EXPECT_TRUE(next.Correlation);
  EXPECT_TRUE(next.Goniometer);
}

struct CaseOfOnTop {
  const char* Stored;
  bool Expected;
};

void PrintTo(const CaseOfOnTop& c, std::ostream* out) {
  *out << QByteArray(c.Stored).split('\n').at(1).toStdString();
}

class OnTopNames : public SettingsFile, public testing::WithParamInterface<CaseOfOnTop> {};

TEST_P(OnTopNames, AreOneValueWhateverTheCase) {
  const QString path = FileWith(GetParam().Stored);
  EXPECT_EQ(Read(path).OnTop, GetParam().Expected);

  // The next confirm replaces it: the file holds the name once, as written.
  Settings settings;
  settings.OnTop = !GetParam().Expected;
  QSettingsBackend backend(path);
  WriteSettings(settings, backend, 0, 0);
  EXPECT_EQ(NamesIn(path).filter(QStringLiteral("ontop"), Qt::CaseInsensitive),
            QStringList{"ontop"});
  EXPECT_EQ(Read(FreshCopy(path)).OnTop, !GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Stored, OnTopNames,
                         testing::Values(CaseOfOnTop{"[General]\nontop=0\n", false},
                                         CaseOfOnTop{"[General]\nontop=1\n", true},
                                         CaseOfOnTop{"[General]\nOnTop=1\n", true},
                                         CaseOfOnTop{"[General]\nONTOP=0\n", false}));

TEST_F(SettingsFile, AWriteReplacesEveryOtherCaseOfItsName) {
  const QString path = FileWith("[General]\nSIZE=999\nLeft=1\nTOP=2\nCal=x\n");
  QSettingsBackend backend(path);
  WritePosition(backend, 30, 40);
  EXPECT_EQ(NamesIn(path), (QStringList{"Cal", "SIZE", "left", "top"}));
  WriteSettings(Settings(), backend, 30, 40);
  EXPECT_EQ(NamesIn(path),
            (QStringList{"Ballistics", "Correlation", "Goniometer", "Loudness", "LoudnessTarget", "Msix",
                         "OverLamps", "PeakReadout",
                         "ShowMS", "Size", "Source",
                         "cal", "left", "ontop", "top"}));
}

struct StoredSize {
  const char* Line;
  std::int32_t Expected;
};

void PrintTo(const StoredSize& c, std::ostream* out) { *out << c.Line; }

class IntegerRead : public SettingsFile, public testing::WithParamInterface<StoredSize> {};

TEST_P(IntegerRead, TakesOnlyAWholeSigned32BitDecimal) {
  const QString path = FileWith(QByteArray("[General]\n") + GetParam().Line + "\n");
  EXPECT_EQ(Read(path).MeterSize, GetParam().Expected) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerRead,
    testing::Values(StoredSize{"Size=600", 600}, StoredSize{"size=50", 50},
                    StoredSize{"Size=5000", 5000}, StoredSize{"Size=-7", -7},
                    StoredSize{"Size=2147483647", 2147483647}, StoredSize{"Size=2147483648", 420},
                    StoredSize{"Size=-2147483649", 420}, StoredSize{"Size=\"600\"x", 420},
                    StoredSize{"Size=600px", 420}, StoredSize{"Size=4.2e2", 420},
                    StoredSize{"Size=0x258", 420}, StoredSize{"Size=+600", 420},
                    StoredSize{"Size=", 420}, StoredSize{"Size=true", 420},
                    StoredSize{"Size=600, 700", 420}, StoredSize{"Size=\" 600\"", 420}));

TEST_F(SettingsFile, NegativeAndLargePositionsReadBack) {
  const Settings settings = Read(FileWith("[General]\nleft=-1200\ntop=5000\n"));
  EXPECT_EQ(settings.StartLeft, -1200);
  EXPECT_EQ(settings.StartTop, 5000);
}

struct StoredCal {
  const char* Line;
  const char* Expected;
};

void PrintTo(const StoredCal& c, std::ostream* out) { *out << c.Line; }

class CalRead : public SettingsFile, public testing::WithParamInterface<StoredCal> {};

// Anything but a text reads as a missing "cal", which start-up replaces by the default.
TEST_P(CalRead, TakesTextAndTreatsOtherTypesAsMissing) {
  EXPECT_EQ(Read(FileWith(QByteArray("[General]\n") + GetParam().Line + "\n")).CalText,
            GetParam().Expected)
      << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(Cases, CalRead,
                         testing::Values(StoredCal{"cal=-20", "-20"},
                                         StoredCal{"CAL=\" -12 \"", " -12 "},
                                         StoredCal{"cal=\"-12,5\"", "-12,5"},
                                         StoredCal{"cal=", ""}, StoredCal{"cal=-12, -20", ""},
                                         StoredCal{"cal=@ByteArray(-20)", ""},
                                         StoredCal{"cal=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x14)", ""},
                                         StoredCal{"cal=@String(-20)", "-20"},
                                         StoredCal{"cal=\xe2\x88\x92" "20", "\xe2\x88\x92" "20"}));

// A file holding what the meter cannot read as it stands: the read takes what it can, the first
// write keeps a copy of the file as it was next to it, and every write changes only its own
// value's line, so that nothing anyone wrote is lost and no value changes its meaning.
struct UnreadableCase {
  const char* Name;
  QByteArray Text;
};

std::ostream& operator<<(std::ostream& os, const UnreadableCase& c) { return os << c.Name; }

class UnreadableFile : public SettingsFile, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableFile, IsCopiedBeforeTheFirstWriteAndKeptLineForLine) {
  const QByteArray original = "[General]\nSize=300\nMsix=0\n" + GetParam().Text + "\n[Other]\nx=1\n";
  const QString path = FileWith(original);
  const Settings before = Read(path);
  EXPECT_EQ(before.MeterSize, 300);
  EXPECT_FALSE(before.Msix);

  QSettingsBackend backend(path);
  WritePosition(backend, -5, 7);
  WritePosition(backend, -6, 8);
  EXPECT_EQ(TextOf(path + QStringLiteral(".orig")), original) << "the copy is the file as it was";
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".orig.2"))) << "one copy per run, before its first write";
  const QByteArray written = TextOf(path);
  EXPECT_TRUE(written.contains("\n" + GetParam().Text + "\n")) << written.toStdString();
  EXPECT_TRUE(written.contains("\n[Other]\nx=1\n")) << written.toStdString();
  const Settings after = Read(FreshCopy(path));
  EXPECT_EQ(after.MeterSize, 300);
  EXPECT_FALSE(after.Msix);
  EXPECT_EQ(after.StartLeft, -6);
  EXPECT_EQ(after.StartTop, 8);
  EXPECT_EQ(after.CalText, before.CalText) << "a value the meter did not set keeps its meaning";

  // A second run's first write of the same file keeps a second copy, not over the first.
  QSettingsBackend nextRun(path);
  WritePosition(nextRun, 1, 2);
  EXPECT_EQ(TextOf(path + QStringLiteral(".orig")), original);
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".orig.2")));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableFile,
    testing::Values(UnreadableCase{"ALineWithoutAValue", "this line is no value"},
                    UnreadableCase{"BytesThatAreNotUtf8", "note=\x01\x02\xff binary"},
                    UnreadableCase{"ASemicolonComment", "; kept for the studio's own script"},
                    UnreadableCase{"AHashComment", "# tuned by hand"},
                    UnreadableCase{"ABrokenSectionHeader", "[broken"},
                    UnreadableCase{"ACalibrationOfAnotherType", "cal=@Variant(int 5)"},
                    UnreadableCase{"ACalibrationList", "cal=-12, -20"},
                    UnreadableCase{"AFlagThatIsNoNumber", "ShowMS=yes"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The value the meter read as missing is not rewritten into one it would read: at the next start
// the calibration is still the default, not +5 dB.
TEST_F(SettingsFile, ACalibrationOfAnotherTypeKeepsItsMeaningThroughTheCloseWrite) {
  const QString path = FileWith("[General]\ncal=@Variant(int 5)\n");
  EXPECT_EQ(Read(path).CalText, "");
  QSettingsBackend backend(path);
  WritePosition(backend, 10, 20);
  EXPECT_EQ(Read(FreshCopy(path)).CalText, "");
  EXPECT_EQ(TextOf(path), "[General]\ncal=@Variant(int 5)\nleft=10\ntop=20\n");
}

TEST_F(SettingsFile, AFileTheMeterReadsWholeIsWrittenWithoutACopy) {
  const QString path = FileWith("[General]\ncal=-18\nSize=300\n\n[Other]\nx=1\n");
  QSettingsBackend backend(path);
  Settings confirmed;
  confirmed.CalText = "-12,5 dB; \"quoted\" \\ =";
  WriteSettings(confirmed, backend, 1, 2);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".orig")));
  const Settings after = Read(FreshCopy(path));
  EXPECT_EQ(after.CalText, confirmed.CalText) << "a text with QSettings' special characters reads back";
  EXPECT_EQ(after.MeterSize, 420);
  EXPECT_TRUE(TextOf(path).endsWith("\n[Other]\nx=1\n"));
}

TEST_F(SettingsFile, APathThatIsAFolderReadsFallbacksAndRefusesTheFirstWrite) {
  const QString path = FreshPath();
  ASSERT_TRUE(QDir().mkpath(path));
  const Settings settings = Read(path);
  EXPECT_EQ(settings.MeterSize, 420);
  EXPECT_FALSE(settings.OnTop);
  EXPECT_EQ(settings.StartLeft, 200);

  QSettingsBackend backend(path);
  try {
    WriteSettings(Settings(), backend, 1, 2);
    FAIL() << "a folder took the settings";
  } catch (const SettingsError& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'cal'");
  }
  try {
    WritePosition(backend, 1, 2);
    FAIL() << "a folder took the position";
  } catch (const SettingsError& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'left'");
  }
}

// A FIFO would block a reader until some writer came: it is never opened. The start reads the
// fallbacks, and the writes are refused as by a folder, leaving the FIFO in place.
TEST_F(SettingsFile, APathThatIsAFifoReadsFallbacksAtOnceAndRefusesTheWrites) {
  const QString path = FreshPath();
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  const Settings settings = Read(path);
  EXPECT_EQ(settings.MeterSize, 420);
  EXPECT_EQ(settings.StartLeft, 200);
  QSettingsBackend backend(path);
  EXPECT_THROW(WritePosition(backend, 1, 2), SettingsError);
  EXPECT_THROW(WriteSettings(Settings(), backend, 1, 2), SettingsError);
  EXPECT_EQ(QFileInfo(path).isFile(), false);
  EXPECT_TRUE(QFileInfo::exists(path)) << "the FIFO was replaced";
}

TEST_F(SettingsFile, APathUnderARegularFileRefusesTheWrite) {
  const QString blocker = FileWith("not a folder");
  QSettingsBackend backend(blocker + QStringLiteral("/Korvane.conf"));
  EXPECT_THROW(WriteSettings(Settings(), backend, 1, 2), SettingsError);
}

TEST_F(SettingsFile, ADamagedFileThatCannotBeWrittenStillRefuses) {
  // A damaged file keeps QSettings' status at FormatError, which would hide the refusal. A
  // read-only sysfs attribute is damaged INI ("0-1") that even root cannot open for writing.
  const QString target = QStringLiteral("/sys/devices/system/cpu/online");
  QFile probe(target);
  if (!probe.open(QIODevice::ReadOnly) || QFile(target).open(QIODevice::ReadWrite)) {
    GTEST_SKIP() << "no read-only sysfs attribute to stand for an unwritable damaged file";
  }
  const QString path = FreshPath();
  ASSERT_TRUE(QFile::link(target, path));
  QSettingsBackend backend(path);
  try {
    WritePosition(backend, 1, 2);
    FAIL() << "the write was taken as made";
  } catch (const SettingsError& error) {
    EXPECT_STREQ(error.what(), "Failed to set data for 'left'");
  }
}

struct PathCase {
  const char* XdgConfigHome;
  const char* Expected;
  const char* Instance = "";  // --instance, or none
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << "XDG_CONFIG_HOME=" << c.XdgConfigHome << " instance " << c.Instance;
}

class SettingsPathFrom : public testing::TestWithParam<PathCase> {};

TEST_P(SettingsPathFrom, FollowsTheXdgRule) {
  EXPECT_EQ(SettingsFilePath(QString::fromUtf8(GetParam().XdgConfigHome),
                             QStringLiteral("/home/user"), QString::fromUtf8(GetParam().Instance)),
            QString::fromUtf8(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPathFrom,
    testing::Values(PathCase{"/srv/cfg", "/srv/cfg/Moswick/Korvane.conf"},
                    PathCase{"/srv/cfg/", "/srv/cfg/Moswick/Korvane.conf"},
                    PathCase{"", "/home/user/.config/Moswick/Korvane.conf"},
                    PathCase{"relative/cfg", "/home/user/.config/Moswick/Korvane.conf"},
                    // A named instance keeps its own file beside the meter's own.
                    PathCase{"/srv/cfg/", "/srv/cfg/Moswick/Korvane-mic.conf", "mic"},
                    PathCase{"", "/home/user/.config/Moswick/Korvane-play_2-B.conf", "play_2-B"}));

// Without HOME and XDG_CONFIG_HOME (a service, "env -i"), the file is under the home folder the
// password database names, never under the root of the file system.
TEST(SettingsPathWithoutHome, ComesFromThePasswordDatabase) {
  const QByteArray home = qgetenv("HOME");
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  qunsetenv("HOME");
  qunsetenv("XDG_CONFIG_HOME");
  const QString path = SettingsFilePath();
  if (!home.isNull()) qputenv("HOME", home);
  if (!config.isNull()) qputenv("XDG_CONFIG_HOME", config);
  const passwd* entry = ::getpwuid(::getuid());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(path, QDir::cleanPath(QFile::decodeName(entry->pw_dir) + QStringLiteral("/.config/Moswick/Korvane.conf")));
  EXPECT_FALSE(path.startsWith(QStringLiteral("/.config")));
}

// Two copies of the meter writing at once, and a copy killed in the middle of its writes: the
// file is always whole (QSettings writes a new file under a lock file and renames it in place).
class TwoCopies : public SettingsFile {
 protected:
  static void StartWriter(QProcess& writer, const QString& path, const char* tag, int passes) {
    writer.start(QStringLiteral(PPM_SETTINGS_WRITER),
                 {path, QString::fromLatin1(tag), QString::number(passes)});
    ASSERT_TRUE(writer.waitForStarted());
  }

  // The file parses, holds each of the names once, and every value comes from a pass of
  // the given writers: "cal" from pass n and the integers from pass n or, where the pass was cut
  // short after "cal", from pass n - 1.
  void ExpectWhole(const QString& path, const QStringList& tags, int lastPass) {
    EXPECT_EQ(NamesIn(path),
              (QStringList{"Ballistics", "Correlation", "Goniometer", "Loudness", "LoudnessTarget", "Msix",
                         "OverLamps", "PeakReadout",
                         "ShowMS", "Size", "Source",
                         "cal", "left", "ontop", "top"}));
    const QString copy = FreshCopy(path);
    QSettings parsed(copy, QSettings::IniFormat);
    parsed.childKeys();
    EXPECT_EQ(parsed.status(), QSettings::NoError);
    const Settings settings = Read(copy);
    const QString cal = QString::fromStdString(settings.CalText);
    EXPECT_TRUE(tags.contains(cal.left(1))) << cal.toStdString();
    const int pass = cal.mid(1).toInt();
    if (lastPass > 0) {
      EXPECT_EQ(pass, lastPass);
    }
    for (const std::int32_t value : {settings.MeterSize, settings.StartLeft, -settings.StartTop}) {
      EXPECT_TRUE(value == pass || value == pass - 1) << value << " in pass " << pass;
    }
  }
};

TEST_F(TwoCopies, WritingAtOnceLeavesEveryValueOnce) {
  const QString path = Dir.filePath(QStringLiteral("Moswick/Korvane.conf"));
  QProcess first;
  QProcess second;
  StartWriter(first, path, "A", 60);
  StartWriter(second, path, "B", 60);
  ASSERT_TRUE(first.waitForFinished(120000));
  ASSERT_TRUE(second.waitForFinished(120000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  ExpectWhole(path, {"A", "B"}, 60);
}

// A writer killed inside QLockFile's own few instructions leaves a lock file without its owner's
// name, which QSettings takes for stale only once it is 30 seconds old. The test does not wait
// for that: it ages such a lock file by a minute, as the clock would.
TEST_F(TwoCopies, AWriterKilledMidPassLeavesAWholeFileAndNoLock) {
  const QString path = Dir.filePath(QStringLiteral("Moswick/Korvane.conf"));
  const QString lock = path + QStringLiteral(".lock");
  const char* const tags[] = {"K", "L", "M"};
  for (int round = 0; round < 3; ++round) {
    QProcess writer;
    StartWriter(writer, path, tags[round], 0);
    // Past its second pass, so that every value left comes from this writer.
    const QByteArray secondPass = QByteArray("cal=") + tags[round] + "3";
    QDeadlineTimer deadline(20000);
    while (!TextOf(path).contains(secondPass)) {
      ASSERT_FALSE(deadline.hasExpired()) << "the writer never finished its second pass";
      QThread::msleep(2);
    }
    QThread::msleep(10 + 15 * round);
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished());
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit);
    ExpectWhole(path, {tags[round]}, 0);
    QFile left(lock);
    if (left.exists() && left.size() == 0 && left.open(QIODevice::ReadWrite)) {
      left.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
  }
  // A lock left by the killed writer is stale and does not refuse the next pass.
  QSettingsBackend backend(path);
  WritePosition(backend, 77, -77);
  EXPECT_EQ(Read(FreshCopy(path)).StartLeft, 77);
}

}  // namespace
}  // namespace ppm
