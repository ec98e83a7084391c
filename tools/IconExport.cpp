// Writes the meter's icon as the files a desktop installs, from the drawing the program itself
// uses: hicolor/<n>x<n>/apps/<id>.png for the usual sizes and hicolor/scalable/apps/<id>.svg.
//
//   ppm-icon-export <folder>     creates <folder>/hicolor/...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

#include "app/MeterIcon.h"

namespace {

bool WritePng(const QString& themeFolder, int size) {
  const QString folder = QStringLiteral("%1/%2x%2/apps").arg(themeFolder).arg(size);
  if (!QDir().mkpath(folder)) return false;
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  ppm::DrawMeterIcon(painter, size);
  painter.end();
  return image.save(folder + QLatin1Char('/') + QLatin1String(ppm::ApplicationId) +
                    QStringLiteral(".png"));
}

bool WriteSvg(const QString& themeFolder) {
  const QString folder = themeFolder + QStringLiteral("/scalable/apps");
  if (!QDir().mkpath(folder)) return false;
  QSvgGenerator svg;
  svg.setFileName(folder + QLatin1Char('/') + QLatin1String(ppm::ApplicationId) +
                  QStringLiteral(".svg"));
  svg.setSize(QSize(32, 32));
  svg.setViewBox(QRect(0, 0, 32, 32));
  svg.setTitle(QStringLiteral("Korvane"));
  svg.setDescription(QStringLiteral("A peak programme meter's dial"));
  QPainter painter;
  if (!painter.begin(&svg)) return false;
  ppm::DrawMeterIcon(painter, 32);
  return painter.end();
}

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  if (argc != 2) {
    std::fputs("usage: ppm-icon-export <folder>\n", stderr);
    return 2;
  }
  const QString theme = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/hicolor");
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    if (!WritePng(theme, size)) {
      std::fprintf(stderr, "ppm-icon-export: cannot write the %d px icon\n", size);
      return 1;
    }
  }
  if (!WriteSvg(theme)) {
    std::fputs("ppm-icon-export: cannot write the scalable icon\n", stderr);
    return 1;
  }
  return 0;
}
