/*
 * Connects the pane layout to real widgets: child widgets become numbered panes, and mouse, show
 * and resize events become layout calls in twips. The list of panes and the layout's records are
 * rebuilt together, because the records point into that list by index. Changes to the children,
 * their visibility or their tags do not rebuild at once but queue a single re-read. After each
 * arrangement or mouse event the cursor is set from the layout's pointer.
 */
#include "ferrydesk/foundation/paned_window.h"

#include <QChildEvent>
#include <QDynamicPropertyChangeEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/data_grid.h"
#include "ferrydesk/foundation/twips.h"

namespace ferrydesk {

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
    // isHidden tells whether the pane itself was hidden, whereas isVisible would be false for all
    // panes until the window is on screen.
    return pane && !pane->isHidden();
  }
  TwipsRect Rect(int child) const override {
    const QWidget* pane = Pane(child);
    return pane ? TwipsRectOf(pane) : TwipsRect{};
  }
  void Move(int child, const TwipsRect& rect) override {
    if (QWidget* pane = Pane(child)) MoveInTwips(pane, rect);
  }

 private:
  QWidget* Pane(int child) const {
    // Returns null for an index out of range, and the methods above then answer with an empty tag,
    // a hidden pane or an empty rectangle.
    if (child < 0 || child >= ChildCount()) return nullptr;
    return container_.panes_[static_cast<size_t>(child)].data();
  }
  PanedWindow& container_;
};

// Without tracking, move events come only while a button is down, and the cursor would not change
// when the mouse merely passes over a sash.
PanedWindow::PanedWindow(QWidget* parent) : LayoutContainer(parent) { setMouseTracking(true); }

PanedWindow::~PanedWindow() = default;

void PanedWindow::SetBorderStyle(int16_t style) {
  // The frame goes first because ArrangePanes reads the scale size afterwards.
  SetFrame(style);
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
  // Works as a trigger: true reads the settings at once, false does nothing, and no value is kept.
  if (load) ReadPaneSettings();
}

std::string PanedWindow::GetTagToken(const QWidget* control, const std::string& key, const std::string& defaultValue) {
  // The namespace must be named, since inside the class the plain name finds this method and not
  // the free function.
  return ferrydesk::GetTagToken(WidgetTag(control), key, defaultValue);
}

void PanedWindow::SetTagToken(QWidget* control, const std::string& key, const std::string& value) {
  SetWidgetTag(control, ferrydesk::SetTagToken(WidgetTag(control), key, value));
}

void PanedWindow::ReadPaneSettings() {
  // Cleared at the start, so a queued re-read that is still waiting finds nothing to do.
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
    // A widget without a cursor of its own shows its parent's, so panes get an arrow to keep the
    // sash cursor off them. Nested paned windows and data grids are passed over and keep the
    // cursor they have.
    if (!qobject_cast<PanedWindow*>(pane) && !qobject_cast<DataGrid*>(pane)) pane->setCursor(Qt::ArrowCursor);
  }
  setCursor(CursorShapeOf(layout_.MousePointer()));
}

void PanedWindow::ScheduleReread() {
  if (rereadPending_) return;
  rereadPending_ = true;
  // Queued because ChildAdded arrives while the child may still be under construction, before its
  // tag is set. Several changes in a row end in one re-read, and with this as the context the call
  // is dropped if the window goes away first.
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
    // The filter lets this window see the child's own show, hide and tag changes.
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
  // Events are just observed here, so the child still handles them.
  return QWidget::eventFilter(watched, event);
}

void PanedWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ReadPaneSettings();
}

void PanedWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The set of panes is unchanged by a resize, so sharing out the space again is enough.
  ArrangePanes();
}

void PanedWindow::HandleMouse(QMouseEvent* event, Mouse what) {
  // The layout counts from the inner corner of the frame, so the frame's offset is taken off
  // before the change to twips.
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
  // An accepted event does not go on to the parent, which may itself be a paned window.
  event->accept();
}

void PanedWindow::mousePressEvent(QMouseEvent* event) { HandleMouse(event, Mouse::Down); }
void PanedWindow::mouseMoveEvent(QMouseEvent* event) { HandleMouse(event, Mouse::Move); }
void PanedWindow::mouseReleaseEvent(QMouseEvent* event) { HandleMouse(event, Mouse::Up); }

}  // namespace ferrydesk
