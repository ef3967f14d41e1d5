#pragma once
// The proportional container: at its first showing (or at Init) it records
// where each direct child stands as fractions of its size, and at each
// resize it moves the shown children to the same fractions. Labels and
// buttons keep their size, combo boxes their height, a child tagged
// "WHOLE" fills it; a tab widget's page controls follow TabsResizer.
// StretchLayout does the geometry; this widget feeds it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/stretch_layout.h"

class QTabWidget;

namespace ferrydesk {

// The page controls of one tab widget, recorded once and re-laid out below
// its strip as it resizes.
class TabsResizer {
 public:
  void Init(QTabWidget* tab);
  void DoResize(QTabWidget* tab);
  const TiRz_Collection& Items() const { return items_; }

 private:
  TiRz_Collection items_;
};

class Stretchable : public LayoutContainer {
  Q_OBJECT

 public:
  explicit Stretchable(QWidget* parent = nullptr);
  ~Stretchable() override;

  void Refresh() { ApplyScaling(); }

  // 0: no border; 1: a one-pixel line outside the scale extent.
  void SetBorderStyle(int16_t style);
  float ScaleFactorWidth() const { return layout_.ScaleFactorWidth(); }
  float ScaleFactorHeight() const { return layout_.ScaleFactorHeight(); }
  void SetScaleFactorWidth(float factor);
  void SetScaleFactorHeight(float factor);
  void SetScaleFactors(float widthFactor, float heightFactor);
  int16_t MousePointer() const { return mousePointer_; }
  void SetMousePointer(int16_t pointer);

  // Each line "name, left, top, width, height" places that control of the
  // window (a left of -60000 or less is a hidden page's and gets 75000
  // back); then, when nothing is recorded yet, records every child against
  // width x height. A failure shows its description and ends Init.
  void Init(const std::vector<std::string>& lines, int32_t width, int32_t height);

  const StretchLayout& Layout() const { return layout_; }
  const TabsResizer* TabPages() const { return tabs_.get(); }

 signals:
  void Click();
  void DblClick();
  void Resize();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::vector<QWidget*> Children() const;
  void RecordAll(float width, float height);
  void RecordGeometry(QWidget* control);
  void ApplyScaling();
  void ScaleControl(QWidget* control);
  void ResizeHandler();

  StretchLayout layout_;
  std::unique_ptr<TabsResizer> tabs_;
  int16_t mousePointer_ = 0;
  QPointer<QWidget> watchedWindow_;
};

}  // namespace ferrydesk
