#include "ferrydesk/foundation/picture_box.h"

#include <QPainter>

namespace ferrydesk {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

QImage& PictureBox::Image() {
  // A hidden box gets its resize event only when shown: the size is read here.
  if (image_.size() != size()) {
    image_ = QImage(size(), QImage::Format_RGB32);
    image_.fill(Qt::white);
  }
  return image_;
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Image());
}

}  // namespace ferrydesk
