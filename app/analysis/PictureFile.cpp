#include "app/analysis/PictureFile.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSaveFile>
#include <QSize>
#include <QString>
#include <QSvgGenerator>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/analysis/AnalysisError.h"
#include "app/analysis/LoudnessPlot.h"

namespace ppm {

namespace {

[[noreturn]] void CannotWrite(const std::string& path, const QString& reason) {
  throw AnalysisError("cannot write the picture to " + path + ": " + reason.toStdString());
}

QtMessageHandler QtsOwnHandler = nullptr;

// Standard error holds the analysis's own lines, which scripts read; Qt's notes about the platform
// it starts (a runtime folder not set, say) tell nothing about the picture, whose every failure
// the writing reports. What is critical or fatal still goes where Qt sends it.
void DropQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if ((type == QtCriticalMsg || type == QtFatalMsg) && QtsOwnHandler != nullptr) {
    QtsOwnHandler(type, context, message);
  }
}

}  // namespace

std::optional<PictureFormat> PictureFormatOf(std::string_view path) {
  const auto endsWith = [path](std::string_view ending) {
    if (path.size() <= ending.size()) return false;
    const std::string_view tail = path.substr(path.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char a, char b) {
      return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
  };
  if (endsWith(".png")) return PictureFormat::Png;
  if (endsWith(".svg")) return PictureFormat::Svg;
  return std::nullopt;
}

bool IsPictureFolder(std::string_view path) { return !path.empty() && path.back() == '/'; }

PictureNames::PictureNames(std::string folder) : Folder(std::move(folder)) {}

std::string PictureNames::PathFor(std::string_view file) {
  std::string_view name = file.substr(file.find_last_of('/') + 1);
  if (name.empty() || name == "-") name = "standard-input";
  const std::size_t dot = name.find_last_of('.');
  const std::string stem(dot == 0 || dot == std::string_view::npos ? name : name.substr(0, dot));
  std::string picture = stem + ".png";
  for (int n = 2; !Given.insert(picture).second; ++n) picture = stem + "-" + std::to_string(n) + ".png";
  return Folder + picture;
}

void WriteLoudnessPicture(const LoudnessPicture& picture, const std::string& path) {
  const std::optional<PictureFormat> format = PictureFormatOf(path);
  if (!format) CannotWrite(path, QStringLiteral("its name ends in neither .png nor .svg"));
  QSaveFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly)) CannotWrite(path, file.errorString());
  if (*format == PictureFormat::Png) {
    QImage image(PictureWidthPx, PictureHeightPx, QImage::Format_RGB32);
    {
      QPainter painter(&image);
      DrawLoudnessPicture(painter, picture);
    }
    if (!image.save(&file, "PNG")) CannotWrite(path, file.errorString());
  } else {
    QSvgGenerator generator;
    generator.setOutputDevice(&file);
    generator.setSize(QSize(PictureWidthPx, PictureHeightPx));
    generator.setViewBox(QRect(0, 0, PictureWidthPx, PictureHeightPx));
    // 254 mm wide, a landscape page's width, where the smallest text is 7 points high.
    generator.setResolution(120);
    const QString title = QString::fromStdString(picture.FileName) +
                          (picture.Verdict ? QStringLiteral(": ") + QString::fromStdString(*picture.Verdict) : QString());
    generator.setTitle(title);
    generator.setDescription(QStringLiteral("Loudness over time (EBU R 128): momentary, short-term, "
                                            "integrated; true peaks and overs"));
    QPainter painter;
    if (!painter.begin(&generator)) CannotWrite(path, file.errorString());
    DrawLoudnessPicture(painter, picture);
    painter.end();
  }
  if (!file.commit()) CannotWrite(path, file.errorString());
}

PictureApplication::PictureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  QtsOwnHandler = qInstallMessageHandler(DropQtNotes);
  // The offscreen platform draws text into images and needs no display, whatever
  // QT_QPA_PLATFORM says; QGuiApplication keeps argc and argv for its whole life.
  static char Program[] = "ppm-meter";
  static char PlatformOption[] = "-platform";
  static char Offscreen[] = "offscreen";
  static char* Arguments[] = {Program, PlatformOption, Offscreen, nullptr};
  Arguments[0] = Program;
  Arguments[1] = PlatformOption;
  Arguments[2] = Offscreen;
  Argc = 3;
  Application = std::make_unique<QGuiApplication>(Argc, Arguments);
}

PictureApplication::~PictureApplication() {
  if (!Application) return;
  Application.reset();
  qInstallMessageHandler(QtsOwnHandler);
}

}  // namespace ppm
