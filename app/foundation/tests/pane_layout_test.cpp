// The splitter container's geometry on plain pane records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ferrydesk/foundation/pane_layout.h"

namespace ferrydesk {
namespace {

// Runs PaneLayout without any widgets: a list of plain records plays the host, which the layout
// asks for tags, visibility and rectangles and tells to move children by index. A test gives its
// panes a starting length, calls ReadPaneSettings with the container's width and height, and
// compares the rectangles written back into the records. The drag tests go on to MouseDown,
// MouseMove and MouseUp, which rely on the sash positions left by that first arrangement. Lengths
// are twips, and the gap between two panes is 40 unless a test sets SashSize.
struct Pane {
  std::string tag;
  bool visible = true;
  // Left, top, width and height. The length along the axis is an input as well as a result, since
  // an arrangement starts from each pane's current length.
  TwipsRect rect;
};

// Keeps its own copy of the records, so a case table stays unchanged while the layout moves the
// panes. Child indexes are positions in the vector and are not range-checked.
class Panes : public PaneHost {
 public:
  explicit Panes(std::vector<Pane> panes) : panes(std::move(panes)) {}
  int ChildCount() const override { return static_cast<int>(panes.size()); }
  std::string Tag(int child) const override { return panes[child].tag; }
  bool Visible(int child) const override { return panes[child].visible; }
  TwipsRect Rect(int child) const override { return panes[child].rect; }
  // Writing the rectangle back is what lets a later arrangement or drag step build on the lengths
  // of the one before.
  void Move(int child, const TwipsRect& rect) override { panes[child].rect = rect; }
  // Public so that a test can hide a pane between two arrangements and read the resulting
  // rectangles directly.
  std::vector<Pane> panes;
};

// Current sizes along the axis of a stack of panes.
Pane Stacked(std::string tag, float height) { return {std::move(tag), true, {0, 0, 100, height}}; }

// A value counts only when the key is followed by "=" and the value is closed by ";", otherwise
// the default is returned. The key is matched without regard to case and at its first occurrence,
// even inside a longer word, so XPaneNum=5 answers for PaneNum before the real token is reached.
TEST(PaneTags, TokensReadAsPlainSubstrings) {
  struct Case {
    const char* tag;
    const char* key;
    const char* defaultValue;
    const char* expected;
  } cases[] = {
      {"PaneNum=2;PaneMin=720;PaneMax=50000", "PaneMax", "10000", "10000"},  // no closing ";"
      {"PaneNum=2;PaneMin=720;PaneMax=50000", "PaneMin", "0", "720"},
      {"XPaneNum=5;PaneNum=2;", "PaneNum", "", "5"},
      {"panenum=3;", "PaneNum", "", "3"},
      {"PaneMin=;", "PaneMin", "0", ""},
      {"", "PaneNum", "", ""},
      {"PaneNum 2;", "PaneNum", "x", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetTagToken(c.tag, c.key, c.defaultValue), c.expected) << c.tag;
}

// The old token is cut out and the new one goes to the end, so PaneNum=1;PaneMin=10; becomes
// PaneMin=10;PaneNum=2;. A separator is put in first when the tag does not already end in ";", as
// with WHOLE.
TEST(PaneTags, SetTagTokenReplacesOrAppends) {
  struct Case {
    const char* tag;
    const char* expected;
  } cases[] = {
      {"", ";PaneNum=2;"},
      {"PaneMin=10;", "PaneMin=10;PaneNum=2;"},
      {"PaneNum=1;PaneMin=10;", "PaneMin=10;PaneNum=2;"},
      {"WHOLE", "WHOLE;PaneNum=2;"},
      {"paneNUM=7", "paneNUM=7;PaneNum=2;"},  // no ";" after it: not cut
  };
  for (const Case& c : cases) EXPECT_EQ(SetTagToken(c.tag, "PaneNum", "2"), c.expected) << c.tag;
}

struct Arrangement {
  const char* name;
  // Length of the container along the axis. The free length is this less one gap of 40 for each
  // pair of neighbouring shown panes.
  float extent;
  std::vector<Pane> panes;
  std::vector<float> tops;  // expected, per child
  std::vector<float> heights;
};

// In the worked example 5000 less one gap leaves 4960: pane 1 keeps 1000 and the last pane takes
// 3960, starting at 1000 + 40. A last pane grows by at most its PaneMax, hence 300 + 10000 = 10300
// in an extent of 20000. Where the first pane would take everything, the second still gets its
// minimum: 2960 - 720 leaves 2240.
TEST(PaneLayoutArrange, PassesAndPlacing) {
  const char* a = "PaneNum=1;PaneMin=480;PaneMax=10000;";
  const char* b = "PaneNum=2;PaneMin=720;PaneMax=10000;";
  std::vector<Arrangement> cases = {
      {"worked example", 5000, {Stacked(a, 1000), Stacked(b, 3000)}, {0, 1040}, {1000, 3960}},
      {"one pane gets the extent", 5000, {Stacked(a, 300)}, {0}, {5000}},
      {"one pane, PaneMax short of the extent", 20000, {Stacked(a, 300)}, {0}, {10300}},
      // Pass 2 hands out the free length in order: the last pane shrinks.
      {"longer than the free length", 5000, {Stacked(a, 4000), Stacked(b, 3000)}, {0, 4040}, {4000, 960}},
      {"earlier pane takes all", 3000, {Stacked(a, 4000), Stacked(b, 3000)}, {0, 2280}, {2240, 720}},
      // Negative free length: the first pane is placed with 0, the position
      // goes back by its negative length.
      {"too small for its sashes", 20, {Stacked(a, 100), Stacked(b, 100)}, {0, 20}, {0, 0}},
      {"children listed out of order", 5000, {Stacked(b, 3000), Stacked(a, 1000)}, {1040, 0}, {3960, 1000}},
  };
  for (auto& c : cases) {
    Panes host(c.panes);
    PaneLayout layout;
    layout.ReadPaneSettings(host, 100, c.extent);
    // Results are checked by child index, not by pane number, which is what makes the case with
    // children out of order meaningful.
    for (size_t i = 0; i < c.tops.size(); ++i) {
      EXPECT_EQ(host.panes[i].rect.top, c.tops[i]) << c.name << " child " << i;
      EXPECT_EQ(host.panes[i].rect.height, c.heights[i]) << c.name << " child " << i;
      EXPECT_EQ(host.panes[i].rect.left, 0) << c.name;
      EXPECT_EQ(host.panes[i].rect.width, 100) << c.name;
    }
  }
}

// A sash entry is the middle of the gap behind a pane: pane 1 ends at 1000 and the gap is 40, so
// the entry is 1020.
TEST(PaneLayoutArrange, WorkedExampleSashAndPointer) {
  Panes host({Stacked("PaneNum=1;PaneMin=480;", 1000), Stacked("PaneNum=2;PaneMin=720;", 3000)});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 5000);
  EXPECT_EQ(layout.SashEntry(0), 1020);
  EXPECT_EQ(layout.SashCount(), 1);
  EXPECT_EQ(layout.MousePointer(), kPointerSizeNS);
  EXPECT_EQ(layout.Records()[1].length, 3960);
}

// With Vertical off the widths are shared out and the container's height is given to both panes,
// replacing their own 10.
TEST(PaneLayoutArrange, SideBySideUsesWidths) {
  Panes host({{"PaneNum=1;PaneMin=480;", true, {0, 0, 1000, 10}}, {"PaneNum=2;PaneMin=720;", true, {0, 0, 3000, 10}}});
  PaneLayout layout;
  layout.Vertical = false;
  layout.ReadPaneSettings(host, 5000, 700);
  EXPECT_EQ(host.panes[1].rect, (TwipsRect{1040, 0, 3960, 700}));
  EXPECT_EQ(host.panes[0].rect, (TwipsRect{0, 0, 1000, 700}));
  EXPECT_EQ(layout.MousePointer(), kPointerSizeWE);
}

TEST(PaneLayoutArrange, NoShownPaneMovesNothing) {
  Panes host({{"PaneNum=1;", false, {5, 6, 7, 8}}});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 5000);
  EXPECT_EQ(host.panes[0].rect, (TwipsRect{5, 6, 7, 8}));
  EXPECT_EQ(layout.MousePointer(), kPointerArrow);
}

// Entries are indexed by record number and not by the count of shown panes, so the gap behind pane
// 3 is entry 2 even though only one sash is shown. It lies at 1040 + 3000 + 20 = 4060.
TEST(PaneLayoutArrange, HiddenPaneKeepsLaterEntriesAtTheirRecordNumbers) {
  Panes host({Stacked("PaneNum=1;", 1000), Stacked("PaneNum=2;", 500), Stacked("PaneNum=3;", 3000)});
  host.panes[1].visible = false;
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 4040);
  EXPECT_EQ(layout.SashCount(), 1);
  EXPECT_EQ(host.panes[2].rect.top, 1040);
  EXPECT_EQ(layout.SashEntry(0), 1020);
  EXPECT_EQ(layout.SashEntry(2), 4060);       // behind pane 3, the last
  EXPECT_EQ(host.panes[1].rect.height, 500);  // not moved
}

TEST(PaneLayoutArrange, SashSizeProductDoesNotOverflow) {
  // 3 * 20000 overflows 16 bits.
  Panes host(
      {Stacked("PaneNum=1;", 10), Stacked("PaneNum=2;", 10), Stacked("PaneNum=3;", 10), Stacked("PaneNum=4;", 10)});
  PaneLayout layout;
  layout.SashSize = 20000;
  layout.ReadPaneSettings(host, 100, 70000);
  // Free length 10000 handed out: 10 + 10 + 10 in pass 2, the rest to the last.
  EXPECT_EQ(host.panes[3].rect.height, 9970);
  // Three panes of 10 and three gaps of 20000 lie before it.
  EXPECT_EQ(host.panes[3].rect.top, 60030);
}

// Each pane keeps its 100, because the extent is exactly 14 panes and 13 gaps; pane i + 1
// therefore starts at i * 140.
TEST(PaneLayoutArrange, TakesMoreThanElevenPanes) {
  std::vector<Pane> panes;
  for (int i = 1; i <= 14; ++i) panes.push_back(Stacked("PaneNum=" + std::to_string(i) + ";", 100));
  Panes host(panes);
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 14 * 100 + 13 * 40);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(host.panes[i].rect.top, i * 140) << i;
  EXPECT_EQ(layout.SashEntry(12), 13 * 140 - 20);
}

// A number is unusable when it is missing, not numeric, zero, above the number of children,
// already held by an earlier child, or not closed by ";". Such a child is left where it is and
// takes no length or sash from the others.
TEST(PaneLayoutArrange, ChildWithoutUsablePaneNumIsNoPane) {
  const TwipsRect untouched{1, 2, 3, 4};
  for (const char* bad : {"", "PaneMin=10;", "PaneNum=x;", "PaneNum=0;", "PaneNum=4;", "PaneNum=1;", "PaneNum=2"}) {
    // Child 2 is the candidate; children 0 and 1 hold panes 1 and 2.
    Panes host({Stacked("PaneNum=1;", 1000), Stacked("PaneNum=2;", 3000), {bad, true, untouched}});
    PaneLayout layout;
    layout.ReadPaneSettings(host, 100, 5000);
    EXPECT_EQ(host.panes[2].rect, untouched) << bad;
    EXPECT_EQ(layout.PaneNumberOf(2), 0) << bad;
    EXPECT_EQ(host.panes[1].rect.top, 1040) << bad;
    EXPECT_EQ(host.panes[1].rect.height, 3960) << bad;
    EXPECT_EQ(layout.SashCount(), 1) << bad;
  }
}

TEST(PaneLayoutArrange, UnreadableLimitsTakeTheirDefaults) {
  Panes host({Stacked("PaneNum=1;PaneMin=a lot;PaneMax=?;", 100)});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 5000);
  EXPECT_EQ(layout.Records()[0].PaneMin, 0);
  EXPECT_EQ(layout.Records()[0].PaneMax, 10000);
}

// Two stacked panes of the worked example, pane 2 starting at 1040.
struct DragCase {
  const char* name;
  const char* maxA;
  // Pointer positions along the axis, passed to MouseMove in turn. The press is at 1020, so 1120
  // means a step of +100.
  std::vector<float> moves;
  float heightA;
  float heightB;
};

// The two lengths always add up to the free 4960. Dragging to 6020 asks for +5000, but pane 2 must
// keep 720, so pane 1 stops at 4240; with a PaneMax of 3000 it stops there and pane 2 keeps 1960.
TEST(PaneLayoutDrag, StopsAtTheLimits) {
  const std::vector<DragCase> cases = {
      {"toward B past B's minimum", "10000", {6020}, 4240, 720},
      {"toward A past A's minimum", "10000", {0}, 480, 4480},
      {"past A's maximum", "3000", {4020}, 3000, 1960},
      {"a plain step", "10000", {1120}, 1100, 3860},
      {"steps back and forth", "10000", {1120, 1070}, 1050, 3910},
  };
  for (const DragCase& c : cases) {
    Panes host({Stacked(std::string("PaneNum=1;PaneMin=480;PaneMax=") + c.maxA + ";", 1000),
                Stacked("PaneNum=2;PaneMin=720;", 3000)});
    PaneLayout layout;
    layout.ReadPaneSettings(host, 100, 5000);
    ASSERT_EQ(host.panes[1].rect.height, 3960);
    layout.MouseDown(host, 50, 1020, 100, 5000);
    ASSERT_TRUE(layout.Dragging()) << c.name;
    for (float y : c.moves) layout.MouseMove(host, 50, y, 100, 5000);
    // Released at the last move's position, so the release itself adds no further step.
    layout.MouseUp(host, 50, c.moves.back(), 100, 5000);
    EXPECT_FALSE(layout.Dragging());
    EXPECT_EQ(host.panes[0].rect.height, c.heightA) << c.name;
    EXPECT_EQ(host.panes[1].rect.height, c.heightB) << c.name;
    EXPECT_EQ(host.panes[1].rect.top, c.heightA + 40) << c.name;
  }
}

// If the blocked step to 400 were remembered, the move to 600 would count as +200 and give 680
// instead of 580.
TEST(PaneLayoutDrag, AStepThatCannotMoveKeepsTheLastCoordinate) {
  Panes host({Stacked("PaneNum=1;PaneMin=480;", 1000), Stacked("PaneNum=2;PaneMin=720;", 3000)});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 5000);
  layout.MouseDown(host, 50, 1020, 100, 5000);
  layout.MouseMove(host, 50, 500, 100, 5000);  // A at its minimum 480
  ASSERT_EQ(host.panes[0].rect.height, 480);
  layout.MouseMove(host, 50, 400, 100, 5000);  // cannot move: 500 stays the last
  layout.MouseMove(host, 50, 600, 100, 5000);  // measured from 500: +100
  EXPECT_EQ(host.panes[0].rect.height, 580);
  EXPECT_EQ(host.panes[1].rect.top, 620);
}

TEST(PaneLayoutDrag, PressBeyondTheLastPaneStartsNothing) {
  Panes host({Stacked("PaneNum=1;PaneMax=500;", 400), Stacked("PaneNum=2;PaneMax=500;", 400)});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 5000);  // 900 each: the panes end at 1840
  ASSERT_EQ(host.panes[1].rect.top + host.panes[1].rect.height, 1840);
  layout.MouseDown(host, 50, 2000, 100, 5000);
  EXPECT_FALSE(layout.Dragging());
  layout.MouseMove(host, 50, 2100, 100, 5000);
  EXPECT_EQ(host.panes[1].rect.height, 900);
}

TEST(PaneLayoutDrag, SizesKeptThroughTheNextArrangement) {
  Panes host({Stacked("PaneNum=1;PaneMin=480;", 1000), Stacked("PaneNum=2;PaneMin=720;", 3000)});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 5000);
  layout.MouseDown(host, 50, 1020, 100, 5000);
  // No MouseMove comes before this, so the release has to apply the whole step of +1000 itself.
  layout.MouseUp(host, 50, 2020, 100, 5000);
  // ArrangePanes works from the settings already read. Pane 1 keeps its dragged 2000 and the last
  // pane takes 6000 - 40 - 2000 = 3960.
  layout.ArrangePanes(host, 100, 6000);
  EXPECT_EQ(host.panes[0].rect.height, 2000);
  EXPECT_EQ(host.panes[1].rect.height, 3960);
  EXPECT_EQ(layout.SashEntry(0), 2020);
}

// Hiding pane 1 moves pane 2 to 0 with its 500, so the live gap is centred on 520. The entry left
// at 1020 from the first arrangement now lies inside pane 3 and must not give a sizing pointer.
TEST(PaneLayoutCursor, SashesOfShownPanesOnly) {
  Panes host({Stacked("PaneNum=1;", 1000), Stacked("PaneNum=2;", 500), Stacked("PaneNum=3;", 3000)});
  PaneLayout layout;
  layout.ReadPaneSettings(host, 100, 4580);
  host.panes[0].visible = false;
  layout.ArrangePanes(host, 100, 4580);  // pane 2 at 0, pane 3 behind it
  const float gap = host.panes[2].rect.top - 20;
  EXPECT_EQ(layout.UpdateSashCursor(host, 50, gap, 100, 4580), kPointerSizeNS);
  EXPECT_EQ(layout.UpdateSashCursor(host, 50, 1020, 100, 4580), kPointerArrow);  // pane 1's stale gap
  EXPECT_EQ(layout.UpdateSashCursor(host, 0, gap, 100, 4580), kPointerArrow);    // bounds are strict
}

}  // namespace
}  // namespace ferrydesk
