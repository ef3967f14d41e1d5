/*
 * Divides a window into panes separated by draggable sashes, working on a PaneHost and not on real
 * widgets. ReadPaneSettings takes pane numbers and size limits from the children's tags and stores
 * one record per pane number; ArrangePanes then shares out the space and notes where the sashes
 * lie. The mouse methods use those places for the cursor, and a drag moves space between the two
 * panes beside the sash. A record refers to its pane by child index, so the settings must be read
 * again when the host's children change.
 */
#include "ferrydesk/foundation/pane_layout.h"

#include <cstdint>

#include "vb/error.h"
#include "vb/text.h"
#include "vb/variant.h"

namespace ferrydesk {
namespace {

// Where "key=" starts in the tag (case-blind), or npos.
size_t FindKey(std::string_view tag, std::string_view key) { return vb::Lower(tag).find(vb::Lower(key) + "="); }

std::optional<float> NumberOf(const std::string& text) {
  try {
    return vb::CSng(vb::Variant(text));
  } catch (const fdk::Error&) {
    return std::nullopt;
  }
}

}  // namespace

// In the tag "PaneNum=2;PaneMin=300;" the key PaneMin starts at 10, its value at 10 + 7 + 1 = 18,
// and the semicolon at 21 ends it, giving 300. A value without a closing semicolon counts as
// absent and yields the default.
std::string GetTagToken(std::string_view tag, std::string_view key, std::string_view defaultValue) {
  size_t p = FindKey(tag, key);
  if (p == std::string_view::npos) return std::string(defaultValue);
  size_t s = p + key.size() + 1;
  size_t e = tag.find(';', s);
  if (e == std::string_view::npos) return std::string(defaultValue);
  return std::string(tag.substr(s, e - s));
}

std::string SetTagToken(std::string_view tag, std::string_view key, std::string_view value) {
  std::string text(tag);
  size_t p = FindKey(text, key);
  if (p != std::string::npos) {
    size_t end = text.find(';', p);
    // The old entry is cut out and the new one goes to the end: setting PaneNum to 2 in
    // "PaneNum=1;PaneMin=300;" gives "PaneMin=300;PaneNum=2;".
    if (end != std::string::npos) text = text.substr(0, p) + text.substr(end + 1);
  }
  if (text.empty() || text.back() != ';') text += ';';
  return text + std::string(key) + "=" + std::string(value) + ";";
}

void PaneLayout::ReadPaneSettings(PaneHost& host, float scaleWidth, float scaleHeight) {
  const int count = host.ChildCount();
  records_.assign(static_cast<size_t>(count), PaneRecord{});
  sash_.assign(static_cast<size_t>(count), 0.0f);
  for (int child = 0; child < count; ++child) {
    const std::string tag = host.Tag(child);
    int32_t number = 0;
    try {
      number = vb::CInt(vb::Variant(GetTagToken(tag, "PaneNum", "")));
    } catch (const fdk::Error&) {
      // A child without a usable PaneNum is not a pane and is left where it is.
      continue;
    }
    if (number < 1 || number > count) continue;
    PaneRecord& record = records_[static_cast<size_t>(number - 1)];
    // When two children claim the same number, the first one keeps it.
    if (record.child >= 0) continue;
    record.child = child;
    record.PaneMin = NumberOf(GetTagToken(tag, "PaneMin", "0")).value_or(0.0f);
    record.PaneMax = NumberOf(GetTagToken(tag, "PaneMax", "10000")).value_or(10000.0f);
  }
  ArrangePanes(host, scaleWidth, scaleHeight);
}

// Pane numbers start at 1, so 0 can mean that the child has no record.
int PaneLayout::PaneNumberOf(int child) const {
  for (size_t r = 0; r < records_.size(); ++r)
    if (records_[r].child == child) return static_cast<int>(r) + 1;
  return 0;
}

bool PaneLayout::IsShownPane(const PaneHost& host, size_t record) const {
  const int child = records_[record].child;
  // A number no child claimed leaves a record with a negative child. The upper bound covers a host
  // that now has fewer children than at the last reading.
  return child >= 0 && child < host.ChildCount() && host.Visible(child);
}

// Works in three passes over the shown panes: minimum sizes first, then growth back to the present
// sizes, then the rest from the last pane backwards. Take width 1000, sash 60 and two panes now
// 300 and 400 wide with minimum 100. Free space is 940, and 740 after the minimums; regaining 200
// and 300 leaves 240, which goes to the last pane. The panes end up 300 and 640 wide.
void PaneLayout::ArrangePanes(PaneHost& host, float scaleWidth, float scaleHeight) {
  int visible = 0;
  for (size_t r = 0; r < records_.size(); ++r)
    if (IsShownPane(host, r)) ++visible;
  if (visible == 0) return;
  sashCount_ = visible - 1;

  // 32-bit product: a 16-bit one overflows for large sash sizes.
  const int32_t sashes = static_cast<int32_t>(visible - 1) * static_cast<int32_t>(SashSize);
  float free = (Vertical ? scaleHeight : scaleWidth) - static_cast<float>(sashes);
  pointer_ = Vertical ? kPointerSizeNS : kPointerSizeWE;

  for (size_t r = 0; r < records_.size(); ++r) {
    if (!IsShownPane(host, r)) continue;
    PaneRecord& record = records_[r];
    // When space runs out, this pane takes what is left and free drops to 0. If the sashes alone
    // exceed the window, that remainder is negative, which is why the size is clamped before the
    // move below.
    record.length = free >= record.PaneMin ? record.PaneMin : free;
    free -= record.length;
  }
  if (free > 0) {
    // Keep the sizes the panes have now (after a drag, say).
    for (size_t r = 0; r < records_.size(); ++r) {
      if (!IsShownPane(host, r)) continue;
      PaneRecord& record = records_[r];
      float extra = SizeOf(host.Rect(record.child)) - record.length;
      if (extra > free) extra = free;
      record.length += extra;
      free -= extra;
      if (free <= 0) break;
    }
  }
  if (free > 0) {
    // Running backwards lets a growing window widen its last pane first.
    for (size_t r = records_.size(); r-- > 0;) {
      if (!IsShownPane(host, r)) continue;
      PaneRecord& record = records_[r];
      float extra = record.PaneMax > free ? free : record.PaneMax;
      record.length += extra;
      free -= extra;
      if (free <= 0) break;
    }
  }

  float position = 0;
  const float sash = static_cast<float>(SashSize);
  for (size_t r = 0; r < records_.size(); ++r) {
    if (!IsShownPane(host, r)) continue;
    const PaneRecord& record = records_[r];
    const float placed = record.length < 0 ? 0.0f : record.length;
    if (Vertical) host.Move(record.child, {0, position, scaleWidth, placed});
    else host.Move(record.child, {position, 0, placed, scaleHeight});
    position = position + record.length + sash;
    // Centre of the gap behind this pane. With a pane of 300 at 0 and a sash of 60, position
    // becomes 360 and the centre 330.
    sash_[r] = position - sash * 0.5f;
  }
}

bool PaneLayout::SashHitTest(int entry, float x, float y, float width, float height) const {
  const float centre = SashEntry(entry);
  const float low = centre - static_cast<float>(SashSize) * 0.5f;
  const float high = centre + static_cast<float>(SashSize) * 0.5f;
  // The edges themselves do not count: a sash of 60 centred on 330 is hit between 300 and 360,
  // both excluded.
  if (Vertical) return 0 < x && x < width && low < y && y < high;
  return 0 < y && y < height && low < x && x < high;
}

int16_t PaneLayout::UpdateSashCursor(PaneHost& host, float x, float y, float width, float height) {
  // The gaps behind every shown pane but the last: an entry follows its
  // pane's record number, so hidden panes leave stale entries between.
  std::vector<int> entries;
  for (size_t r = 0; r < records_.size(); ++r)
    if (IsShownPane(host, r)) entries.push_back(static_cast<int>(r));
  // The last shown pane has an entry as well, but no pane follows it, so there is nothing to drag
  // there.
  if (!entries.empty()) entries.pop_back();
  pointer_ = kPointerArrow;
  for (int entry : entries) {
    if (SashHitTest(entry, x, y, width, height)) {
      pointer_ = Vertical ? kPointerSizeNS : kPointerSizeWE;
      break;
    }
  }
  return pointer_;
}

void PaneLayout::MouseDown(PaneHost& host, float x, float y, float width, float height) {
  UpdateSashCursor(host, x, y, width, height);
  const float coordinate = Vertical ? y : x;
  std::optional<size_t> before;
  std::optional<size_t> behind;
  for (size_t r = 0; r < records_.size(); ++r) {
    if (!IsShownPane(host, r)) continue;
    const TwipsRect rect = host.Rect(records_[r].child);
    // Panes lie in record order, so the first one starting at or after the press is behind the
    // sash and the one seen just before it is in front. With panes at 0 and 360, a press at 320
    // picks exactly these two.
    if ((Vertical ? rect.top : rect.left) >= coordinate) {
      behind = r;
      break;
    }
    before = r;
  }
  // A press before the first pane has no pane in front of it to grow.
  if (!behind || !before) return;
  before_ = *before;
  behind_ = *behind;
  dragging_ = true;
  lastCoordinate_ = coordinate;
  DragSash(host, coordinate);
}

void PaneLayout::MouseMove(PaneHost& host, float x, float y, float width, float height) {
  UpdateSashCursor(host, x, y, width, height);
  if (dragging_) DragSash(host, Vertical ? y : x);
}

void PaneLayout::MouseUp(PaneHost& host, float x, float y, float width, float height) {
  UpdateSashCursor(host, x, y, width, height);
  if (!dragging_) return;
  dragging_ = false;
  // A last step takes the sash to the point of release.
  DragSash(host, Vertical ? y : x);
}

void PaneLayout::DragSash(PaneHost& host, float coordinate) {
  // The settings may have been read again during a drag, leaving fewer records than when the two
  // indexes were stored.
  if (before_ >= records_.size() || behind_ >= records_.size()) return;
  const PaneRecord& a = records_[before_];
  const PaneRecord& b = records_[behind_];
  if (a.child < 0 || b.child < 0 || a.child >= host.ChildCount() || b.child >= host.ChildCount()) return;
  float d = coordinate - lastCoordinate_;
  if (d == 0) return;
  TwipsRect rectA = host.Rect(a.child);
  TwipsRect rectB = host.Rect(b.child);
  const float sizeA = SizeOf(rectA);
  const float sizeB = SizeOf(rectB);
  if (d > 0) {
    // Both limits apply in turn, so the tighter one wins. With sizes 300 and 640, a drag of 600
    // and a minimum of 100 behind, d becomes 540 and the sizes 840 and 100; their sum stays the
    // same.
    if (sizeA + d > a.PaneMax) d = a.PaneMax - sizeA;
    if (sizeB - d < b.PaneMin) d = sizeB - b.PaneMin;
    if (d <= 0) return;
  } else {
    if (sizeA + d < a.PaneMin) d = a.PaneMin - sizeA;
    if (sizeB - d > b.PaneMax) d = sizeB - b.PaneMax;
    if (d >= 0) return;
  }
  if (Vertical) {
    rectA.height += d;
    rectB.height -= d;
    // The pane behind keeps its far edge: it shrinks by d and starts d later.
    rectB.top += d;
  } else {
    rectA.width += d;
    rectB.width -= d;
    rectB.left += d;
  }
  host.Move(a.child, rectA);
  host.Move(b.child, rectB);
  lastCoordinate_ = coordinate;
}

}  // namespace ferrydesk
