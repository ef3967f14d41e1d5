/*
 * Tests the numbering behind the picker's lists without any window. Click compares the present
 * selection with what the record holds, gives or takes back numbers and, during a reorder, writes
 * them into the texts; PickedPositions and ReorderedTexts then turn the numbers into an order.
 */
#include <gtest/gtest.h>

#include "ferrydesk/jobs/column_selection.h"

namespace ferrydesk {
namespace {

// Clicks with the given entries selected, one click each.
void Clicks(SelectionRecord& record, std::vector<std::string>& texts, const std::vector<std::vector<bool>>& clicks) {
  // Each inner vector is the whole selection after a click, not just the entry clicked.
  for (const auto& selected : clicks) record.Click(selected, texts);
}

TEST(ColumnSelection, NumbersFollowThePicks) {
  std::vector<std::string> texts = {"A", "B", "C", "D"};
  SelectionRecord record;
  // B, then A added, then C added: picked B, A, C.
  Clicks(record, texts, {{false, true, false, false}, {true, true, false, false}, {true, true, true, false}});
  EXPECT_EQ(record.PickedPositions(texts.size()), (std::vector<size_t>{1, 0, 2}));
  // Dropping A leaves a gap; D then takes number 4.
  Clicks(record, texts, {{false, true, true, false}, {false, true, true, true}});
  EXPECT_EQ(record.order(0), 0);
  EXPECT_EQ(record.order(3), 4);
  EXPECT_EQ(record.PickedPositions(texts.size()), (std::vector<size_t>{1, 2, 3}));
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C", "D"})) << "no prefixes outside a reorder";
}

TEST(ColumnSelection, ReorderPrefixes) {
  // A prefix is three characters wide, and 0 is shown as 00. With 123 no blank is left.
  const std::pair<int32_t, std::string> cases[] = {{0, "00 "}, {1, "1  "}, {9, "9  "}, {12, "12 "}, {123, "123"}};
  for (const auto& [number, prefix] : cases) EXPECT_EQ(ReorderPrefix(number), prefix) << number;
}

TEST(ColumnSelection, ReorderNumbersOneByOneAndTakesNumbersBack) {
  std::vector<std::string> texts = {"00 A", "00 B", "00 C"};
  SelectionRecord record;
  record.task = "REORDER";
  // The second click deselects C, yet C keeps its 1; in a reorder a number goes only when its
  // entry is clicked again.
  Clicks(record, texts, {{false, false, true}, {true, false, false}});
  EXPECT_EQ(texts, (std::vector<std::string>{"2  A", "00 B", "1  C"}));
  EXPECT_FALSE(ReorderedTexts(record, texts)) << "B has no number yet";
  // Clicking A again takes its number back.
  Clicks(record, texts, {{true, false, false}});
  EXPECT_EQ(texts[0], "00 A");
  Clicks(record, texts, {{false, true, false}, {true, false, false}});
  // A's old 2 is not used again: B gets 3 and A gets 4, and the order 1, 3, 4 gives C, B, A.
  EXPECT_EQ(texts, (std::vector<std::string>{"4  A", "3  B", "1  C"}));
  EXPECT_EQ(ReorderedTexts(record, texts), (std::vector<std::string>{"C", "B", "A"}));
}

TEST(ColumnSelection, RecordsGrowPastFiftyOneEntries) {
  std::vector<std::string> texts(60, "c");
  std::vector<bool> selected(60, false);
  SelectionRecord record;
  for (size_t i = 60; i-- > 0;) {
    selected[i] = true;
    record.Click(selected, texts);
  }
  const std::vector<size_t> picked = record.PickedPositions(texts.size());
  ASSERT_EQ(picked.size(), 60u);
  EXPECT_EQ(picked.front(), 59u);
  EXPECT_EQ(picked.back(), 0u);
}

TEST(ColumnSelection, KeyMarksMatchTheExactCase) {
  std::vector<std::string> columns = {"id", "ID", "name", "Code", "code"};
  // The result counts the columns marked: ID and code match, id and Code differ in case, and
  // missing is passed over.
  EXPECT_EQ(MarkKeyColumns(columns, {"ID", "code", "missing"}), 2);
  EXPECT_EQ(columns, (std::vector<std::string>{"id", "*ID", "name", "Code", "*code"}));
}

}  // namespace
}  // namespace ferrydesk
