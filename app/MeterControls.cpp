#include "app/MeterControls.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include "display/MeterGeometry.h"

namespace ppm {
namespace {

constexpr int GlyphWidth = 52;
constexpr int GlyphHeight = 32;
enum GlyphIndex { GlyphUp = 0, GlyphDisabled = 1, GlyphPressed = 2, GlyphDown = 3 };

// One glyph: a small key with "M-S" and a lamp that glows while M-S is on. The key's face fills
// the middle 44 x 16 pixels, the part a 48 x 20 button shows of a 52 x 32 image.
void DrawGlyph(QPainter& painter, int index) {
  const QRect cell(index * GlyphWidth, 0, GlyphWidth, GlyphHeight);
  const QRect face = QRect(cell.left() + 4, cell.top() + 8, 44, 16);
  const bool sunk = index == GlyphPressed || index == GlyphDown;
  const bool enabled = index != GlyphDisabled;

  painter.fillRect(cell, QColor(24, 24, 24));
  painter.fillRect(face, sunk ? QColor(40, 40, 44) : QColor(70, 70, 76));
  painter.setPen(sunk ? QColor(20, 20, 20) : QColor(120, 120, 128));
  painter.drawLine(face.topLeft(), face.topRight());
  painter.drawLine(face.topLeft(), face.bottomLeft());
  painter.setPen(sunk ? QColor(110, 110, 118) : QColor(16, 16, 16));
  painter.drawLine(face.bottomLeft(), face.bottomRight());
  painter.drawLine(face.topRight(), face.bottomRight());

  const QRect lamp(face.left() + 4, face.top() + 5, 6, 6);
  painter.setPen(Qt::black);
  painter.setBrush(index == GlyphDown ? QColor(255, 170, 0) : QColor(70, 50, 20));
  painter.drawEllipse(lamp);

  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(enabled ? QColor(235, 235, 235) : QColor(120, 120, 120));
  const QRect text = face.adjusted(12, 0, 0, 0).translated(sunk ? 1 : 0, sunk ? 1 : 0);
  painter.drawText(text, Qt::AlignCenter, QStringLiteral("M-S"));
}

}  // namespace

ChannelLabel::ChannelLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  palette.setColor(QPalette::WindowText, Qt::white);
  setPalette(palette);
}

void ChannelLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }
void ChannelLabel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }
void ChannelLabel::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

MSButton::MSButton(QWidget* parent) : QAbstractButton(parent), Glyphs(GlyphPicture()) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(MSButtonWidth, MSButtonHeight);
}

QSize MSButton::sizeHint() const { return {MSButtonWidth, MSButtonHeight}; }

QPixmap MSButton::GlyphPicture() {
  QPixmap picture(4 * GlyphWidth, GlyphHeight);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  for (int index = GlyphUp; index <= GlyphDown; ++index) DrawGlyph(painter, index);
  return picture;
}

void MSButton::paintEvent(QPaintEvent*) {
  int index = GlyphUp;
  if (!isEnabled()) {
    index = GlyphDisabled;
  } else if (isDown()) {
    index = GlyphPressed;
  } else if (isChecked()) {
    index = GlyphDown;
  }
  // The glyph is centred on the button, which shows its middle part.
  const QPoint offset((width() - GlyphWidth) / 2, (height() - GlyphHeight) / 2);
  QPainter painter(this);
  painter.drawPixmap(offset, Glyphs, QRect(index * GlyphWidth, 0, GlyphWidth, GlyphHeight));
}

// A button passes the presses of every button but the left one to its parent; here they stay.
void MSButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mousePressEvent(event);
  }
  event->accept();
}

void MSButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    QAbstractButton::mouseReleaseEvent(event);
  }
  event->accept();
}

void MSButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click toggles like any other press.
  mousePressEvent(event);
}

}  // namespace ppm
