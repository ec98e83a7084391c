#pragma once
// Up-down arrows bound to a line edit: each step moves the position by a fixed increment within
// a range and writes it into the edit as decimal text. The edit stays a plain line edit, so a
// typed "2000" is kept as typed; only the arrows keep to the range.

#include <QWidget>
#include <cstdint>

class QLineEdit;
class QToolButton;

namespace ppm {

class UpDown : public QWidget {
 public:
  // Lies at its own place beside the edit; the Up and Down keys in the edit step it as well.
  UpDown(QLineEdit* associate, int minimum, int maximum, int increment, QWidget* parent);

  // Sets the position as given, also outside the range, and writes it into the edit.
  void SetPosition(std::int16_t position);
  std::int16_t Position() const { return PositionValue; }
  // One step of the arrows: +1 up, -1 down. It starts from the number in the edit where the edit
  // holds one (the user may have typed), kept within the range, else from the position.
  void Step(int direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool StepForKey(int key);

  QLineEdit* Associate;
  QToolButton* UpButton;
  QToolButton* DownButton;
  int Minimum;
  int Maximum;
  int Increment;
  std::int16_t PositionValue = 0;
};

}  // namespace ppm
