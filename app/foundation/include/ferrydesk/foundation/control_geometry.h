#pragma once
// What the layout containers read and set on any control: its "Tag", its
// kind, its place in twips in its container's coordinates, and the cursor
// for a mouse pointer value.

#include <cstdint>
#include <string>

#include <QColor>
#include <QWidget>

#include "ferrydesk/foundation/stretch_layout.h"
#include "ferrydesk/foundation/twips_rect.h"

class QTabWidget;

namespace ferrydesk {

// The layout containers' surface: a background colour that shows between
// their children, and BorderStyle 1, a one-pixel line outside the scale
// extent (the contents rectangle).
class LayoutContainer : public QWidget {
 public:
  explicit LayoutContainer(QWidget* parent);

  QColor BackColor() const { return backColor_; }
  void SetBackColor(const QColor& color);
  int16_t BorderStyle() const { return borderStyle_; }
  // The scale extent in twips.
  float ScaleWidth() const;
  float ScaleHeight() const;

 protected:
  void SetFrame(int16_t style);
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor backColor_;
  int16_t borderStyle_ = 0;
};

// The Qt cursor for a control's mouse pointer value (1 arrow, 7 and 9 the
// sizing arrows, 11 wait, 13 busy; others the arrow).
Qt::CursorShape CursorShapeOf(int16_t pointer);

// The dynamic property "Tag", and its replacement.
std::string WidgetTag(const QWidget* widget);
void SetWidgetTag(QWidget* widget, const std::string& tag);

ControlKind ControlKindOf(const QWidget* control);

// The tab widget whose page holds the control, or null.
QTabWidget* TabWidgetOfPage(const QWidget* control);

// A control's place in twips: in the scale area of a framed layout
// container, in the tab widget's coordinates (strip included) for a
// control on a tab page, else in its parent's.
TwipsRect TwipsRectOf(const QWidget* control);
// Places the control there at whole pixels, edges rounded so that
// neighbours meet; keeps its height unless `withHeight`.
void MoveInTwips(QWidget* control, const TwipsRect& rect, bool withHeight = true);

// The form the control is on: its window, or the child window of an MDI
// area that holds it.
QWidget* FormOf(QWidget* control);

// The first control under `root` of that name, compared case-blind; null
// when none.
QWidget* FindControl(QWidget* root, const std::string& name);

}  // namespace ferrydesk
