#pragma once
// The real program's file analysis, run as a user runs it: test sound files written by
// ppm-test-sound-file into a folder of the test's own, `ppm-meter --analyse` on them without a
// display or a sound server, and its output read back (JSON through QJsonDocument, the trace's
// CSV row by row).

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <optional>
#include <vector>

namespace ppm::test {

// What one run of the program gave.
struct ProgramRun {
  int ExitStatus = -1;
  QString Output;
  QString Errors;
};

// One row of --trace.
struct TraceLine {
  double Seconds = 0.0;
  double ReadingA = 0.0;  // dB relative to mark 4; -inf for silence
  double ReadingB = 0.0;
  bool LampA = false;
  bool LampB = false;
  std::optional<double> MomentaryLufs;  // nothing where the field is empty
  std::optional<double> ShortTermLufs;
  std::optional<double> FaceA;  // on the face's own scale; nothing for silence
  std::optional<double> FaceB;
  std::optional<double> Correlation;  // nothing where the field is empty
};

// The levels of one dial in --json; nothing where the JSON holds null.
struct JsonDial {
  QString Name;
  std::optional<double> SamplePeak, TruePeak, ReadingDb, ReadingMark;
  int Overs = -1;
};

// The file's loudness in --json; nothing where the JSON holds null.
struct JsonLoudness {
  std::optional<double> IntegratedLufs, RangeLu, MomentaryMaxLufs, ShortTermMaxLufs, TruePeakDbtp;
};

// The file's correlation in --json; nothing where the JSON holds null.
struct JsonCorrelation {
  std::optional<double> Lowest, ShareBelowZero, ShareBelowMinusHalf, LongestBelowZeroStartSeconds,
      LongestBelowZeroSeconds;
};

// Mark 6's level relative to mark 4 on the face: index 1626 against 653.
inline const double Mark6Decibels = 20.0 * std::log10(1626.0 / 653.0);

class AnalyseRunTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

  QString PathOf(const QString& name) const { return Folder.filePath(name); }

  // Writes name with ppm-test-sound-file and these arguments (options and segments).
  QString Sound(const QString& name, const QStringList& arguments) {
    const QString path = PathOf(name);
    QProcess writer;
    writer.start(QStringLiteral(PPM_TEST_SOUND_FILE), QStringList{path} + arguments);
    EXPECT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    return path;
  }

  // ppm-meter with these arguments, with no display, no sound server that could answer, and the
  // settings of this test's own configuration folder.
  // With input, the program's standard input is a pipe that carries it, then ends.
  ProgramRun Run(const QStringList& arguments, const QByteArray* input = nullptr) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PULSE_SERVER"}) {
      environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), PathOf(QStringLiteral("config")));
    QProcess meter;
    meter.setProcessEnvironment(environment);
    meter.start(QStringLiteral(PPM_METER), arguments);
    if (input != nullptr) {
      meter.waitForStarted();
      meter.write(*input);
      meter.closeWriteChannel();
    }
    ProgramRun run;
    if (!meter.waitForFinished(120000)) {
      ADD_FAILURE() << "still running";
      meter.kill();
      meter.waitForFinished();
      return run;
    }
    EXPECT_EQ(meter.exitStatus(), QProcess::NormalExit);
    run.ExitStatus = meter.exitCode();
    run.Output = QString::fromUtf8(meter.readAllStandardOutput());
    run.Errors = QString::fromUtf8(meter.readAllStandardError());
    return run;
  }

  // `--analyse path --json` with more options; the JSON object, checked to parse and to hold
  // what every analysis holds.
  QJsonObject Json(const QString& path, const QStringList& options = {}) const {
    const ProgramRun run =
        Run(QStringList{QStringLiteral("--analyse"), path, QStringLiteral("--json")} + options);
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors.toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(run.Output.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << run.Output.toStdString();
    EXPECT_TRUE(document.isObject()) << run.Output.toStdString();
    const QJsonObject object = document.object();
    for (const char* key :
         {"file", "rate", "frames", "ballistics", "calibration_db", "dials", "loudness",
          "correlation"}) {
      EXPECT_TRUE(object.contains(QLatin1String(key))) << key << " in " << run.Output.toStdString();
    }
    EXPECT_EQ(object.value(QStringLiteral("dials")).toArray().size(), 2);
    return object;
  }

  // A number of a JSON object, nothing where it holds null; any other value fails the test.
  static std::optional<double> Figure(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    EXPECT_TRUE(value.isDouble() || value.isNull()) << key;
    if (value.isNull()) return std::nullopt;
    return value.toDouble();
  }

  // One dial of a JSON object: 0 left, 1 right.
  static JsonDial Dial(const QJsonObject& analysis, int dial) {
    const QJsonObject object =
        analysis.value(QStringLiteral("dials")).toArray().at(dial).toObject();
    const auto level = [&object](const char* key) { return Figure(object, key); };
    JsonDial d;
    d.Name = object.value(QStringLiteral("name")).toString();
    d.SamplePeak = level("sample_peak_dbfs");
    d.TruePeak = level("true_peak_dbtp");
    d.ReadingDb = level("ppm_max_db");
    d.ReadingMark = level("ppm_max_mark");
    d.Overs = object.value(QStringLiteral("overs")).toInt(-1);
    return d;
  }

  // The loudness of a JSON object.
  static JsonLoudness Loudness(const QJsonObject& analysis) {
    const QJsonObject object = analysis.value(QStringLiteral("loudness")).toObject();
    EXPECT_EQ(object.size(), 5);
    const auto figure = [&object](const char* key) { return Figure(object, key); };
    return JsonLoudness{figure("integrated_lufs"), figure("range_lu"), figure("momentary_max_lufs"),
                        figure("short_term_max_lufs"), figure("true_peak_dbtp")};
  }

  // The correlation of a JSON object.
  static JsonCorrelation Correlation(const QJsonObject& analysis) {
    EXPECT_TRUE(analysis.value(QStringLiteral("correlation")).isObject());
    const QJsonObject object = analysis.value(QStringLiteral("correlation")).toObject();
    EXPECT_EQ(object.size(), 5);
    const auto figure = [&object](const char* key) { return Figure(object, key); };
    return JsonCorrelation{figure("lowest"), figure("share_below_0"),
                           figure("share_below_minus_0_5"), figure("longest_below_0_start_s"),
                           figure("longest_below_0_s")};
  }

  // `--analyse path --trace` with more options, row by row after the header.
  std::vector<TraceLine> Trace(const QString& path, const QStringList& options = {}) const {
    const ProgramRun run =
        Run(QStringList{QStringLiteral("--analyse"), path, QStringLiteral("--trace")} + options);
    EXPECT_EQ(run.ExitStatus, 0) << run.Errors.toStdString();
    QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_FALSE(lines.isEmpty());
    if (lines.isEmpty()) return {};
    // The columns by their names: a column added at the end leaves these readings alone.
    const QStringList header = lines.takeFirst().split(QLatin1Char(','));
    const QStringList expected{QStringLiteral("time_s"),         QStringLiteral("reading_a_db"),
                               QStringLiteral("reading_b_db"),   QStringLiteral("lamp_a"),
                               QStringLiteral("lamp_b"),         QStringLiteral("momentary_lufs"),
                               QStringLiteral("short_term_lufs"), QStringLiteral("face_a"),
                               QStringLiteral("face_b")};
    EXPECT_EQ(header.mid(0, expected.size()), expected) << header.join(QLatin1Char(',')).toStdString();
    if (header.mid(0, expected.size()) != expected) return {};
    const qsizetype correlation = header.indexOf(QStringLiteral("correlation"));
    EXPECT_GE(correlation, 0) << header.join(QLatin1Char(',')).toStdString();
    std::vector<TraceLine> rows;
    for (const QString& line : lines) {
      const QStringList fields = line.split(QLatin1Char(','));
      EXPECT_EQ(fields.size(), header.size()) << line.toStdString();
      if (fields.size() != header.size()) continue;
      const auto reading = [](const QString& field) {
        return field == QLatin1String("-inf") ? -HUGE_VAL : field.toDouble();
      };
      const auto optional = [&line](const QString& field) -> std::optional<double> {
        if (field.isEmpty()) return std::nullopt;
        bool number = false;
        const double value = field.toDouble(&number);
        EXPECT_TRUE(number) << line.toStdString();
        return value;
      };
      TraceLine row{fields[0].toDouble(), reading(fields[1]), reading(fields[2]),
                    fields[3] == QLatin1String("1"), fields[4] == QLatin1String("1"),
                    optional(fields[5]), optional(fields[6]), optional(fields[7]),
                    optional(fields[8]),
                    correlation >= 0 ? optional(fields[correlation]) : std::nullopt};
      rows.push_back(row);
    }
    return rows;
  }

  QTemporaryDir Folder;
};

}  // namespace ppm::test
