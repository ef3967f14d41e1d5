#include "ferrydesk/foundation/control_geometry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <QVariant>

#include "ferrydesk/foundation/twips.h"
#include "vb/text.h"

namespace ferrydesk {
namespace {

// Reaches QTabWidget's protected style option through a member pointer.
struct TabWidgetAccess : QTabWidget {
  using QTabWidget::initStyleOption;
};

// Where the tab widget puts its pages, laid out or not: the same
// computation as the tab widget's own layout.
QPoint PageOrigin(const QTabWidget* tab) {
  QStyleOptionTabWidgetFrame option;
  auto init = &TabWidgetAccess::initStyleOption;
  (tab->*init)(&option);
  return tab->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, tab).topLeft();
}

// Added to a control's pixel position to give its container's coordinates.
QPoint CoordinateOffset(const QWidget* control) {
  if (const QTabWidget* tab = TabWidgetOfPage(control)) return PageOrigin(tab);
  const QWidget* parent = control->parentWidget();
  if (dynamic_cast<const LayoutContainer*>(parent)) return -parent->contentsRect().topLeft();
  return {};
}

}  // namespace

LayoutContainer::LayoutContainer(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  SetBackColor(palette().color(QPalette::Button));
}

void LayoutContainer::SetBackColor(const QColor& color) {
  backColor_ = color;
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

float LayoutContainer::ScaleWidth() const { return static_cast<float>(PixelsToTwips(contentsRect().width())); }
float LayoutContainer::ScaleHeight() const { return static_cast<float>(PixelsToTwips(contentsRect().height())); }

void LayoutContainer::SetFrame(int16_t style) {
  borderStyle_ = style;
  const int margin = style == 1 ? 1 : 0;
  setContentsMargins(margin, margin, margin, margin);
  update();
}

void LayoutContainer::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (borderStyle_ != 1) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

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

ControlKind ControlKindOf(const QWidget* control) {
  if (qobject_cast<const QLabel*>(control)) return ControlKind::Label;
  if (qobject_cast<const QAbstractButton*>(control)) return ControlKind::Button;
  if (qobject_cast<const QComboBox*>(control)) return ControlKind::ComboBox;
  if (qobject_cast<const QListWidget*>(control)) return ControlKind::ListBox;
  if (qobject_cast<const QTabWidget*>(control)) return ControlKind::TabControl;
  return ControlKind::Other;
}

QTabWidget* TabWidgetOfPage(const QWidget* control) {
  QWidget* page = control->parentWidget();
  QWidget* stack = page ? page->parentWidget() : nullptr;
  if (!qobject_cast<QStackedWidget*>(stack)) return nullptr;
  auto* tab = qobject_cast<QTabWidget*>(stack->parentWidget());
  return tab && tab->indexOf(page) >= 0 ? tab : nullptr;
}

TwipsRect TwipsRectOf(const QWidget* control) {
  const QRect g = control->geometry().translated(CoordinateOffset(control));
  return {static_cast<float>(PixelsToTwips(g.x())), static_cast<float>(PixelsToTwips(g.y())),
          static_cast<float>(PixelsToTwips(g.width())), static_cast<float>(PixelsToTwips(g.height()))};
}

void MoveInTwips(QWidget* control, const TwipsRect& rect, bool withHeight) {
  const QPoint offset = CoordinateOffset(control);
  const int left = TwipsToPixels(rect.left);
  const int top = TwipsToPixels(rect.top);
  const int width = TwipsToPixels(rect.left + rect.width) - left;
  const int height = withHeight ? TwipsToPixels(rect.top + rect.height) - top : control->height();
  control->setGeometry(left - offset.x(), top - offset.y(), width < 0 ? 0 : width, height < 0 ? 0 : height);
}

QWidget* FormOf(QWidget* control) {
  QWidget* form = control;
  while (!form->isWindow() && form->parentWidget() && !qobject_cast<QMdiSubWindow*>(form->parentWidget()))
    form = form->parentWidget();
  return form;
}

QWidget* FindControl(QWidget* root, const std::string& name) {
  if (vb::SameName(root->objectName().toStdString(), name)) return root;
  for (QWidget* control : root->findChildren<QWidget*>())
    if (vb::SameName(control->objectName().toStdString(), name)) return control;
  return nullptr;
}

}  // namespace ferrydesk
