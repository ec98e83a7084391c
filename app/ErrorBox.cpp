#include "app/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

namespace ppm {

void ShowDefaultErrorBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), text, QMessageBox::Ok);
  box.exec();
}

}  // namespace ppm
