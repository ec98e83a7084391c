#include "app/QtErrorReporter.h"

#include <QMessageBox>
#include <QString>
#include <cstdlib>

namespace ppm {

void QtErrorReporter::ShowError(const std::string& text) {
  if (StopDeliveries) StopDeliveries();
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral(" Peak Programme Meter Error"),
                  QString::fromStdString(text), QMessageBox::Ok);
  box.exec();
  // The event loops cannot be left from here without returning into the failed call, so the
  // process ends at once; the sound server takes back the stream.
  std::exit(0);
}

}  // namespace ppm
