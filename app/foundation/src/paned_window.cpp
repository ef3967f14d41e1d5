#include "ferrydesk/foundation/paned_window.h"

#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/twips.h"

namespace ferrydesk {

Qt::CursorShape CursorShapeOf(int16_t pointer) {
  switch (pointer) {
    case 7: return Qt::SizeVerCursor;
    case 9: return Qt::SizeHorCursor;
    case 11: return Qt::WaitCursor;
    case 13: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
  }
}

std::string WidgetTag(const QWidget* widget) { return widget->property("Tag").toString().toStdString(); }

void SetWidgetTag(QWidget* widget, const std::string& tag) { widget->setProperty("Tag", QString::fromStdString(tag)); }

// The panes of the last reading, in twips from the scale origin.
class PanedWindow::Host : public PaneHost {
 public:
  explicit Host(PanedWindow& container) : container_(container) {}

  int ChildCount() const override { return static_cast<int>(container_.panes_.size()); }
  std::string Tag(int child) const override {
    const QWidget* pane = Pane(child);
    return pane ? WidgetTag(pane) : std::string();
  }
  bool Visible(int child) const override {
    const QWidget* pane = Pane(child);
    return pane && !pane->isHidden();
  }
  PaneRect Rect(int child) const override {
    const QWidget* pane = Pane(child);
    if (!pane) return {};
    const QPoint origin = container_.contentsRect().topLeft();
    const QRect g = pane->geometry();
    return {static_cast<float>(PixelsToTwips(g.x() - origin.x())),
            static_cast<float>(PixelsToTwips(g.y() - origin.y())), static_cast<float>(PixelsToTwips(g.width())),
            static_cast<float>(PixelsToTwips(g.height()))};
  }
  void Move(int child, const PaneRect& rect) override {
    QWidget* pane = Pane(child);
    if (!pane) return;
    const QPoint origin = container_.contentsRect().topLeft();
    const int left = TwipsToPixels(rect.left);
    const int top = TwipsToPixels(rect.top);
    // Edges rounded, so that neighbours meet where the lengths say.
    pane->setGeometry(origin.x() + left, origin.y() + top, TwipsToPixels(rect.left + rect.width) - left,
                      TwipsToPixels(rect.top + rect.height) - top);
  }

 private:
  QWidget* Pane(int child) const {
    if (child < 0 || child >= ChildCount()) return nullptr;
    return container_.panes_[static_cast<size_t>(child)].data();
  }
  PanedWindow& container_;
};

PanedWindow::PanedWindow(QWidget* parent) : QWidget(parent), backColor_(palette().color(QPalette::Button)) {
  setAutoFillBackground(true);
  SetBackColor(backColor_);
  setMouseTracking(true);
}

PanedWindow::~PanedWindow() = default;

void PanedWindow::SetBackColor(const QColor& color) {
  backColor_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

void PanedWindow::SetBorderStyle(int16_t style) {
  borderStyle_ = style;
  const int margin = style == 1 ? 1 : 0;
  setContentsMargins(margin, margin, margin, margin);
  update();
  ArrangePanes();
}

void PanedWindow::SetSashSize(int16_t size) {
  layout_.SashSize = size;
  ArrangePanes();
}

void PanedWindow::SetVertical(bool vertical) {
  layout_.Vertical = vertical;
  ArrangePanes();
}

void PanedWindow::SetLoadControls(bool load) {
  if (load) ReadPaneSettings();
}

std::string PanedWindow::GetTagToken(const QWidget* control, const std::string& key, const std::string& defaultValue) {
  return ferrydesk::GetTagToken(WidgetTag(control), key, defaultValue);
}

void PanedWindow::SetTagToken(QWidget* control, const std::string& key, const std::string& value) {
  SetWidgetTag(control, ferrydesk::SetTagToken(WidgetTag(control), key, value));
}

float PanedWindow::ScaleWidth() const { return static_cast<float>(PixelsToTwips(contentsRect().width())); }
float PanedWindow::ScaleHeight() const { return static_cast<float>(PixelsToTwips(contentsRect().height())); }

void PanedWindow::ReadPaneSettings() {
  rereadPending_ = false;
  panes_.clear();
  for (QObject* child : children())
    if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
      panes_.emplace_back(static_cast<QWidget*>(child));
  Host host(*this);
  layout_.ReadPaneSettings(host, ScaleWidth(), ScaleHeight());
  ApplyCursors();
}

void PanedWindow::ArrangePanes() {
  Host host(*this);
  layout_.ArrangePanes(host, ScaleWidth(), ScaleHeight());
  ApplyCursors();
}

void PanedWindow::ApplyCursors() {
  for (const auto& record : layout_.Records()) {
    if (record.child < 0) continue;
    QWidget* pane = panes_[static_cast<size_t>(record.child)].data();
    if (!pane || pane->isHidden()) continue;
    if (!qobject_cast<PanedWindow*>(pane) && !qobject_cast<DataGrid*>(pane)) pane->setCursor(Qt::ArrowCursor);
  }
  setCursor(CursorShapeOf(layout_.MousePointer()));
}

void PanedWindow::ScheduleReread() {
  if (rereadPending_) return;
  rereadPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (rereadPending_) ReadPaneSettings();
      },
      Qt::QueuedConnection);
}

bool PanedWindow::event(QEvent* event) {
  if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (event->type() == QEvent::ChildAdded) child->installEventFilter(this);
    else child->removeEventFilter(this);
    ScheduleReread();
  }
  return QWidget::event(event);
}

bool PanedWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
      if (watched->parent() == this) ScheduleReread();
      break;
    case QEvent::DynamicPropertyChange:
      if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Tag") ScheduleReread();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void PanedWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ReadPaneSettings();
}

void PanedWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangePanes();
}

void PanedWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (borderStyle_ != 1) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PanedWindow::HandleMouse(QMouseEvent* event, Mouse what) {
  const QPointF at = event->position() - QPointF(contentsRect().topLeft());
  const float x = static_cast<float>(at.x() * kTwipsPerPixel);
  const float y = static_cast<float>(at.y() * kTwipsPerPixel);
  const float width = static_cast<float>(PixelsToTwips(this->width()));
  const float height = static_cast<float>(PixelsToTwips(this->height()));
  Host host(*this);
  switch (what) {
    case Mouse::Down: layout_.MouseDown(host, x, y, width, height); break;
    case Mouse::Move: layout_.MouseMove(host, x, y, width, height); break;
    case Mouse::Up: layout_.MouseUp(host, x, y, width, height); break;
  }
  setCursor(CursorShapeOf(layout_.MousePointer()));
  event->accept();
}

void PanedWindow::mousePressEvent(QMouseEvent* event) { HandleMouse(event, Mouse::Down); }
void PanedWindow::mouseMoveEvent(QMouseEvent* event) { HandleMouse(event, Mouse::Move); }
void PanedWindow::mouseReleaseEvent(QMouseEvent* event) { HandleMouse(event, Mouse::Up); }

}  // namespace ferrydesk
