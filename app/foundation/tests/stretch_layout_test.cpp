// The proportional container's geometry on plain records.

#include <gtest/gtest.h>

#include "ferrydesk/foundation/stretch_layout.h"

namespace ferrydesk {
namespace {

// Checks the proportional container's arithmetic on plain numbers, without widgets. A layout is
// told its initial size, records a control's place, and later scales that place to a new size by
// the control's kind and tag. The tab item tests do the same for a control on a tab page, where
// the tab strip and the bottom edge limit the result. Recording has to come before scaling,
// because without a record there is no place to answer.
const int kControl = 0;  // its address stands for a control

// Other kinds scale both place and size. A label or button keeps its size and moves with its
// centre: left 1000 and width 2000 give centre 2000, at 1.1 that is 2200, less half the width
// 1200. A result below 0 is raised to 0.
TEST(StretchLayout, ScalesByKind) {
  struct Case {
    const char* name;
    ControlKind kind;
    const char* tag;
    TwipsRect recorded;
    float sw, sh;
    TwipsRect expected;
  } cases[] = {
      {"stretched, 10% wider", ControlKind::Other, "", {1000, 500, 2000, 1000}, 11000, 5000, {1100, 500, 2200, 1000}},
      {"label, 10% wider", ControlKind::Label, "", {1000, 500, 2000, 1000}, 11000, 5000, {1200, 500, 2000, 1000}},
      {"button, taller", ControlKind::Button, "", {1000, 500, 2000, 1000}, 10000, 10000, {1000, 1500, 2000, 1000}},
      {"combo box", ControlKind::ComboBox, "", {1000, 500, 2000, 1000}, 11000, 10000, {1100, 1000, 2200, 315}},
      {"label raised to 0", ControlKind::Label, "", {0, 0, 2000, 1000}, 5000, 2500, {0, 0, 2000, 1000}},
      {"WHOLE", ControlKind::Other, "WHOLE", {1000, 500, 2000, 1000}, 7777, 3333, {0, 0, 7777, 3333}},
      {"Whole: no WHOLE", ControlKind::Other, "Whole", {1000, 500, 2000, 1000}, 10000, 5000, {1000, 500, 2000, 1000}},
  };
  for (const Case& c : cases) {
    StretchLayout layout;
    layout.BeginRecording(10000, 5000);
    ASSERT_TRUE(layout.RecordGeometry(&kControl, "Ctl", c.tag, c.recorded)) << c.name;
    // The name is recorded as "Ctl" and asked for as "ctl", so letter case must not matter. The
    // last rectangle is the control's present one; a combo box takes its height of 315 from it.
    auto place = layout.ScaleControl(&kControl, "ctl", c.kind, c.sw, c.sh, {0, 0, 0, 315});
    ASSERT_TRUE(place) << c.name;
    EXPECT_FLOAT_EQ(place->left, c.expected.left) << c.name;
    EXPECT_FLOAT_EQ(place->top, c.expected.top) << c.name;
    EXPECT_FLOAT_EQ(place->width, c.expected.width) << c.name;
    EXPECT_FLOAT_EQ(place->height, c.expected.height) << c.name;
  }
}

TEST(StretchLayout, NoRecordNoPlace) {
  const int other = 0;
  StretchLayout layout;
  layout.BeginRecording(10000, 5000);
  ASSERT_TRUE(layout.RecordGeometry(&kControl, "txt", "", {1, 2, 3, 4}));
  // A second control of the same name is not recorded, nor moved as the first.
  EXPECT_FALSE(layout.RecordGeometry(&other, "TXT", "", {5, 6, 7, 8}));
  // The name matches a record, but the record belongs to another control, so nothing is answered.
  EXPECT_FALSE(layout.ScaleControl(&other, "TXT", ControlKind::Other, 100, 100, {}));
  EXPECT_FALSE(layout.ScaleControl(&kControl, "unknown", ControlKind::Other, 100, 100, {}));

  StretchLayout empty;
  empty.BeginRecording(0, 5000);  // no initial size: nothing records, nothing moves
  EXPECT_TRUE(empty.Initialised());
  EXPECT_FALSE(empty.RecordGeometry(&kControl, "txt", "", {1, 2, 3, 4}));
  EXPECT_FALSE(empty.ScaleControl(&kControl, "txt", ControlKind::Other, 100, 100, {}));
}

TEST(StretchLayout, ScaleFactorsReportAChange) {
  StretchLayout layout;
  EXPECT_EQ(layout.ScaleFactorWidth(), 1.0f);
  EXPECT_FALSE(layout.SetScaleFactors(1.0f, 1.0f));
  EXPECT_TRUE(layout.SetScaleFactors(1.1f, 1.0f));
  EXPECT_FALSE(layout.SetScaleFactors(1.1f, 1.0f));
  // A change of one factor alone is enough to report true.
  EXPECT_TRUE(layout.SetScaleFactors(1.1f, 0.5f));
  EXPECT_EQ(layout.ScaleFactorHeight(), 0.5f);
}

TEST(TabItemResizer, SetPositionBelowTheStrip) {
  struct Case {
    const char* name;
    ControlKind kind;
    TwipsRect recorded;  // on a tab control of 3135 x 4305
    // The tab control's new size and its strip height. A top above the strip becomes strip + 20,
    // so 100 under a strip of 300 gives 320.
    double W, H, strip;
    // Top, width, height, and a flag that is false for the combo box. The width keeps the distance
    // to the right edge: 3500 - (3135 - 2895) = 3260.
    TabItemResizer::Placement expected;
  } cases[] = {
      {"list box grows", ControlKind::ListBox, {120, 500, 2895, 3570}, 3500, 5000, 300, {581, 3260, 4146, true}},
      {"list box clamped to the bottom",
       ControlKind::ListBox,
       {120, 100, 2895, 4200},
       3135,
       4305,
       300,
       {320, 2895, 3985, true}},
      {"above the strip", ControlKind::Other, {120, 100, 2895, 315}, 3135, 4305, 300, {320, 2895, 315, true}},
      {"label keeps its width", ControlKind::Label, {120, 360, 975, 255}, 3500, 5000, 300, {418, 975, 255, true}},
      {"combo box without height",
       ControlKind::ComboBox,
       {120, 600, 2895, 315},
       3500,
       5000,
       300,
       {697, 3260, 315, false}},
      {"text box keeps its height", ControlKind::Other, {120, 840, 2895, 315}, 3500, 5000, 300, {976, 3260, 315, true}},
      {"halves to even", ControlKind::Other, {0, 4305, 10.5f, 2.5f}, 3135, 2152.5, -1000, {2152, 10, 2, true}},
      {"halves to even, up", ControlKind::Other, {0, 4305, 11.5f, 3.5f}, 3135, 2153.5, -1000, {2154, 12, 4, true}},
  };
  for (const Case& c : cases) {
    TabItemResizer item;
    item.GetPosition(c.recorded.left, c.recorded.top, c.recorded.width, c.recorded.height, "x", 3135, 4305);
    EXPECT_EQ(item.SetPosition(c.kind, c.W, c.H, c.strip), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace ferrydesk
