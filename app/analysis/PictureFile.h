#pragma once
// The analysis's picture as a file, a PNG (a QImage) or an SVG (QSvgGenerator) by the name's
// ending, drawn without a display; the SVG scales for a printed page.
//
// Threads: drawing needs a QGuiApplication, which PictureApplication makes on the main thread;
// once it exists, WriteLoudnessPicture may run on any thread, several at once.

#include <QGuiApplication>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <string_view>

#include "app/analysis/LoudnessPicture.h"

namespace ppm {

enum class PictureFormat { Png, Svg };

// By the name's ending, in any case: ".png" or ".svg"; nothing for any other.
std::optional<PictureFormat> PictureFormatOf(std::string_view path);

// A folder for the pictures of many files: a name ending in '/'.
bool IsPictureFolder(std::string_view path);

// Each file's picture in a folder of pictures: the file's name with .png for its ending; a name
// given already in the run gets -2, -3... before the ending, in the order asked.
class PictureNames {
 public:
  explicit PictureNames(std::string folder);
  std::string PathFor(std::string_view file);

 private:
  std::string Folder;  // ending in '/'
  std::set<std::string> Given;
};

// Draws picture into path, a PNG or an SVG by its ending; replaces a file of that name whole or
// leaves it as it was. Throws AnalysisError "cannot write the picture to PATH: reason" when the
// name has neither ending or the file cannot be written.
void WriteLoudnessPicture(const LoudnessPicture& picture, const std::string& path);

// A QGuiApplication on the offscreen platform, for drawing text without a display, unless an
// application object exists already; made and ended on the main thread, it outlives every
// drawing.
class PictureApplication {
 public:
  PictureApplication();
  ~PictureApplication();
  PictureApplication(const PictureApplication&) = delete;
  PictureApplication& operator=(const PictureApplication&) = delete;

 private:
  int Argc = 0;
  std::unique_ptr<QGuiApplication> Application;
};

}  // namespace ppm
