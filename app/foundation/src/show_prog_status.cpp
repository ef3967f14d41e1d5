#include "ferrydesk/foundation/show_prog_status.h"

#include <cmath>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "fdk/foundation/progress_hook.h"
#include "ferrydesk/foundation/picture_box.h"
#include "ferrydesk/foundation/twips.h"

namespace ferrydesk {

namespace ShowProgStatus {
namespace {

struct State {
  ProgressWindow* window = nullptr;
  bool started = false;
  int32_t total = 0;
};

State& Module() {
  static State state;
  return state;
}

void ShowProgressControls(ProgressWindow& w) {
  for (QWidget* control : {static_cast<QWidget*>(w.BaseButton.data()), static_cast<QWidget*>(w.BaseFrame.data())}) {
    if (!control) continue;
    control->setVisible(true);
    control->repaint();
  }
}

void HideProgressControls(ProgressWindow& w) {
  if (w.BaseButton) w.BaseButton->setVisible(false);
  if (w.BaseFrame) w.BaseFrame->setVisible(false);
}

void SetAction(ProgressWindow& w, int32_t done, int32_t total) {
  if (!w.ActionLabel) return;
  w.ActionLabel->setText(QString("%1 of %2 records processed").arg(done).arg(total));
  w.ActionLabel->repaint();
}

void Draw(ProgressWindow& w, float fraction) {
  if (w.StatusPicture) DrawProgressBar(*w.StatusPicture, fraction);
}

}  // namespace

void StartProgress(ProgressWindow& window) {
  State& s = Module();
  s.window = &window;
  // Registered once, however often a run starts.
  fdk::UnadviseProgress(&OnVorxProgress);
  fdk::AdviseProgress(&OnVorxProgress);
  s.started = false;
}

void StopProgress() {
  State& s = Module();
  if (s.started && s.window) HideProgressControls(*s.window);
  s.window = nullptr;
  fdk::UnadviseProgress(&OnVorxProgress);
  s.started = false;
}

void SetProgressTaskName(const std::string& text) {
  State& s = Module();
  if (s.window && s.window->TaskLabel) s.window->TaskLabel->setText(QString::fromStdString(text));
}

void SetProgressAction(const std::string& text) {
  State& s = Module();
  if (!s.window || !s.window->ActionLabel) return;
  s.window->ActionLabel->setText(QString::fromStdString(text));
  s.window->ActionLabel->repaint();
}

void OnVorxProgress(int32_t count, int32_t kind) {
  State& s = Module();
  if (!s.window || count < 0) return;
  ProgressWindow& w = *s.window;
  switch (kind) {
    case 1:
      if (!s.started) {
        ShowProgressControls(w);
        s.started = true;
      }
      s.total = count;
      Draw(w, 0);
      SetAction(w, 0, s.total);
      if (w.TaskLabel) w.TaskLabel->repaint();
      break;
    case 2:
      // A step before any start has no total to measure against.
      Draw(w, s.total > 0 ? static_cast<float>(count) / static_cast<float>(s.total) : 0.0f);
      SetAction(w, count, s.total);
      break;
    case 3:
      Draw(w, 1);
      SetAction(w, s.total, s.total);
      break;
    default: break;
  }
}

void DrawProgressBar(PictureBox& picture, float fraction) {
  const QColor fore(0x00, 0x00, 0x80);
  const QColor back(Qt::white);
  QImage& image = picture.Image();
  const int width = image.width();
  const int height = image.height();
  const int16_t percent = static_cast<int16_t>(std::floor(fraction * 100 + 0.5f));
  const QString text = QString::number(percent) + "%";
  QPainter painter(&image);
  painter.setFont(picture.font());
  // Each drawing starts from a blank box: the inverting fill below would
  // otherwise undo the part an earlier, shorter bar had filled.
  painter.fillRect(0, 0, width, height, back);
  const QFontMetrics metrics(painter.font());
  const int w = metrics.horizontalAdvance(text);
  const int h = metrics.height();
  const int x = static_cast<int>(std::lround(width / 2.0 - w / 2.0));
  const int y = static_cast<int>(std::lround(height / 2.0 - h / 2.0));
  painter.setPen(fore);
  painter.drawText(QRect(x, y, w, h), Qt::AlignLeft | Qt::AlignTop, text);
  // The filled part turns dark blue and the text inside it white.
  painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
  if (fraction > 0) painter.fillRect(QRectF(0, 0, width * static_cast<double>(std::min(fraction, 1.0f)), height), fore);
  painter.end();
  picture.repaint();
}

}  // namespace ShowProgStatus

ProgressWindow::~ProgressWindow() {
  if (ShowProgStatus::Module().window == this) ShowProgStatus::StopProgress();
}

void ProgressWindow::Init(QPushButton* button, QGroupBox* frame, PictureBox* picture, QLabel* actionLabel,
                          QLabel* taskLabel) {
  BaseButton = button;
  BaseFrame = frame;
  StatusPicture = picture;
  ActionLabel = actionLabel;
  TaskLabel = taskLabel;
  if (!button || !frame) return;
  const int margin = TwipsToPixels(100);
  button->setGeometry(frame->x() - margin, frame->y() - margin, frame->width() + 2 * margin,
                      frame->height() + 2 * margin);
  button->lower();
}

}  // namespace ferrydesk
