#include "app/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "settings/IntegerText.h"

namespace ppm {

UpDown::UpDown(QLineEdit* associate, int minimum, int maximum, int increment, QWidget* parent)
    : QWidget(parent),
      Associate(associate),
      UpButton(new QToolButton(this)),
      DownButton(new QToolButton(this)),
      Minimum(minimum),
      Maximum(maximum),
      Increment(increment) {
  setFocusPolicy(Qt::TabFocus);
  for (QToolButton* button : {UpButton, DownButton}) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
  }
  UpButton->setArrowType(Qt::UpArrow);
  DownButton->setArrowType(Qt::DownArrow);
  connect(UpButton, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(DownButton, &QToolButton::clicked, this, [this] { Step(-1); });
  Associate->installEventFilter(this);
}

void UpDown::SetPosition(std::int16_t position) {
  PositionValue = position;
  Associate->setText(QString::number(position));
}

void UpDown::Step(int direction) {
  int from = PositionValue;
  if (const std::optional<std::int32_t> typed = ParseIntegerText(Associate->text().toStdString())) {
    from = *typed;
  }
  from = std::clamp(from, Minimum, Maximum);
  SetPosition(static_cast<std::int16_t>(std::clamp(from + direction * Increment, Minimum, Maximum)));
}

bool UpDown::StepForKey(int key) {
  if (key == Qt::Key_Up) {
    Step(+1);
    return true;
  }
  if (key == Qt::Key_Down) {
    Step(-1);
    return true;
  }
  return false;
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Associate && event->type() == QEvent::KeyPress &&
      StepForKey(static_cast<QKeyEvent*>(event)->key())) {
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void UpDown::resizeEvent(QResizeEvent*) {
  const int upHeight = height() / 2;
  UpButton->setGeometry(0, 0, width(), upHeight);
  DownButton->setGeometry(0, upHeight, width(), height() - upHeight);
}

void UpDown::keyPressEvent(QKeyEvent* event) {
  if (!StepForKey(event->key())) {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace ppm
