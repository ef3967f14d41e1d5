#pragma once
// The splitter container: its direct child widgets are panes, ordered and
// limited by the "PaneNum", "PaneMin" and "PaneMax" tokens of their "Tag"
// property, with a sash of the container's background between two shown
// panes that the mouse drags. PaneLayout does the geometry; this widget
// feeds it and places the children at whole pixels.

#include <cstdint>
#include <string>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "ferrydesk/foundation/control_geometry.h"
#include "ferrydesk/foundation/pane_layout.h"

namespace ferrydesk {

class PanedWindow : public LayoutContainer {
  Q_OBJECT

 public:
  explicit PanedWindow(QWidget* parent = nullptr);
  ~PanedWindow() override;

  void Refresh() { ArrangePanes(); }
  void ArrangePanes();

  // 0: no border; 1: a one-pixel line outside the scale extent.
  void SetBorderStyle(int16_t style);
  int16_t SashSize() const { return layout_.SashSize; }
  void SetSashSize(int16_t size);
  bool Vertical() const { return layout_.Vertical; }
  void SetVertical(bool vertical);
  bool LoadControls() const { return false; }
  // True reads the pane settings again.
  void SetLoadControls(bool load);

  static std::string GetTagToken(const QWidget* control, const std::string& key, const std::string& defaultValue);
  static void SetTagToken(QWidget* control, const std::string& key, const std::string& value);

  int16_t MousePointer() const { return layout_.MousePointer(); }
  const PaneLayout& Layout() const { return layout_; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class Host;
  enum class Mouse { Down, Move, Up };

  void ReadPaneSettings();
  void ScheduleReread();
  void HandleMouse(QMouseEvent* event, Mouse what);
  void ApplyCursors();

  PaneLayout layout_;
  std::vector<QPointer<QWidget>> panes_;  // the children at the last reading
  bool rereadPending_ = false;
};

}  // namespace ferrydesk
