#pragma once
// A picture box that keeps its drawing in an image of its own size, so what
// code draws outlasts a repaint (VB's AutoRedraw). A resize starts a blank
// (white) image, also while the box is hidden.

#include <QImage>
#include <QWidget>

namespace ferrydesk {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);
  // The drawing, of the box's current size; paint on it, then repaint().
  QImage& Image();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace ferrydesk
