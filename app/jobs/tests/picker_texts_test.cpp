/*
 * Checks the three texts built from one pick: the table reference, the full text with the columns
 * as given, and the plain list that drops the asterisk before or after a name.
 */
#include <gtest/gtest.h>

#include "ferrydesk/jobs/picker_client.h"

namespace ferrydesk {
namespace {

TEST(PickerTexts, ComposedFromThePick) {
  struct Case {
    std::vector<std::string> columns;
    std::string full;
    std::string plain;
  };
  const Case cases[] = {
      {{"*ID", "NAME"}, "[sales].ORDERS(*ID, NAME)", "ID, NAME"},
      {{"NAME"}, "[sales].ORDERS(NAME)", "NAME"},
      {{"A", "*B", "C*"}, "[sales].ORDERS(A, *B, C*)", "A, B, C"},
      {{}, "[sales].ORDERS()", ""},
  };
  for (const Case& c : cases) {
    PickedColumns pick{"sales", "ORDERS", c.columns};
    EXPECT_EQ(pick.TableRef(), "[sales].ORDERS");
    EXPECT_EQ(pick.FullText(), c.full);
    EXPECT_EQ(pick.PlainColumnList(), c.plain);
  }
}

}  // namespace
}  // namespace ferrydesk
