#include "app/QtErrorReporter.h"

#include <QMessageBox>
#include <QString>
#include <cstdlib>

namespace ppm {

namespace {
bool FatalBoxUp = false;  // GUI thread only
}  // namespace

bool QtErrorReporter::Showing() { return FatalBoxUp; }

void QtErrorReporter::ShowError(const std::string& text) {
  if (StopDeliveries) StopDeliveries();
  FatalBoxUp = true;
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral(" Peak Programme Meter Error"),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
  // The event loops cannot be left from here without returning into the failed call, so the
  // process ends at once, with the status of a failure; the sound server takes back the stream.
  std::exit(EXIT_FAILURE);
}

}  // namespace ppm
