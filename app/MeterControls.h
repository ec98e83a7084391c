#pragma once
// The controls on the meter window's label strip. Presses of every mouse button on them are
// theirs: none reaches the window, so they start no drag, no double-click and no dialog.

#include <QAbstractButton>
#include <QLabel>
#include <QPixmap>

namespace ppm {

// A channel label ("A"/"B", or "M"/"S").
class ChannelLabel : public QLabel {
 public:
  explicit ChannelLabel(const QString& text, QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// The M-S toggle: down exactly while the dials show M and S. Takes no keyboard focus; only the
// left button operates it, and a press released outside it does nothing.
class MSButton : public QAbstractButton {
 public:
  explicit MSButton(QWidget* parent);
  QSize sizeHint() const override;

  // The 208 x 32 glyph picture: four 52 x 32 images side by side, up, disabled, pressed, down.
  static QPixmap GlyphPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QPixmap Glyphs;
};

}  // namespace ppm
