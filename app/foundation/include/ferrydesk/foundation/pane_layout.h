#pragma once
// The splitter container's geometry, without any window toolkit: pane
// settings read from the panes' tags, the three length passes and the
// placing, the sash entries, the sash hit test and the sash drag. All
// lengths are float twips along the container's scale extent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ferrydesk/foundation/twips_rect.h"

namespace ferrydesk {

// The value of `key`'s token ("key=value;") in a tag, found as a plain
// substring without regard to case; `defaultValue` when the key or the
// closing ";" is missing.
std::string GetTagToken(std::string_view tag, std::string_view key, std::string_view defaultValue);
// The tag with `key`'s token replaced by (or added as) "key=value;".
std::string SetTagToken(std::string_view tag, std::string_view key, std::string_view value);

// The container's children as the layout sees them, by their position in
// the container's order.
class PaneHost {
 public:
  virtual ~PaneHost() = default;
  virtual int ChildCount() const = 0;
  virtual std::string Tag(int child) const = 0;
  virtual bool Visible(int child) const = 0;
  virtual TwipsRect Rect(int child) const = 0;
  virtual void Move(int child, const TwipsRect& rect) = 0;
};

// Mouse pointers the container shows.
inline constexpr int16_t kPointerArrow = 1;
inline constexpr int16_t kPointerSizeNS = 7;
inline constexpr int16_t kPointerSizeWE = 9;

class PaneLayout {
 public:
  struct PaneRecord {
    int child = -1;  // -1: no control holds this pane number
    float PaneMin = 0;
    float PaneMax = 10000;
    float length = 0;
  };

  int16_t SashSize = 40;
  bool Vertical = true;

  // Rebuilds the pane table from the children's tags, then arranges. A
  // child whose "PaneNum" is missing, no whole number, outside 1 to the
  // child count or taken by an earlier child is no pane.
  void ReadPaneSettings(PaneHost& host, float scaleWidth, float scaleHeight);
  void ArrangePanes(PaneHost& host, float scaleWidth, float scaleHeight);

  // Records 1 to N; record n is element n - 1.
  const std::vector<PaneRecord>& Records() const { return records_; }
  // The pane number of a child, or 0 when it is no pane.
  int PaneNumberOf(int child) const;
  // Entry k: the centre of the gap behind pane k + 1 at the last placing.
  float SashEntry(int entry) const { return sash_.at(static_cast<size_t>(entry)); }
  int SashCount() const { return sashCount_; }
  // The pointer the container asks for: 1, 7 or 9.
  int16_t MousePointer() const { return pointer_; }

  // True when (x, y) lies strictly inside the sash entry's gap across the
  // container's full width or height.
  bool SashHitTest(int entry, float x, float y, float width, float height) const;
  // Sets and answers the pointer for the mouse at (x, y).
  int16_t UpdateSashCursor(PaneHost& host, float x, float y, float width, float height);

  void MouseDown(PaneHost& host, float x, float y, float width, float height);
  void MouseMove(PaneHost& host, float x, float y, float width, float height);
  void MouseUp(PaneHost& host, float x, float y, float width, float height);
  bool Dragging() const { return dragging_; }
  // Moves the dragged sash to `coordinate` within both panes' limits.
  void DragSash(PaneHost& host, float coordinate);

 private:
  bool IsShownPane(const PaneHost& host, size_t record) const;
  float SizeOf(const TwipsRect& rect) const { return Vertical ? rect.height : rect.width; }

  std::vector<PaneRecord> records_;
  std::vector<float> sash_;
  int sashCount_ = 0;
  int16_t pointer_ = kPointerArrow;
  bool dragging_ = false;
  size_t before_ = 0;  // record indexes of the panes around the dragged sash
  size_t behind_ = 0;
  float lastCoordinate_ = 0;
};

}  // namespace ferrydesk
