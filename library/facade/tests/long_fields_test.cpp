/*
 * Checks the text rewriting that leaves long columns out of a copy: flags by column position drop
 * items from the select list and names from the insert's column list.
 */
#include "fdk/facade/long_fields.h"

#include <gtest/gtest.h>

namespace fdk {
namespace {

TEST(LongFields, TheSelectLosesTheLongItemsByPosition) {
  struct Case {
    const char* in;
    std::vector<bool> isLong;
    const char* out;
  };
  // A star has no list item to drop, so that text stays unchanged although its second column is
  // long.
  const Case cases[] = {
      {"SELECT id, note, name FROM src WHERE a = 'x, y'",
       {false, true, false},
       "SELECT id, name FROM src WHERE a = 'x, y'"},
      {"SELECT * FROM src", {false, true}, "SELECT * FROM src"},
      {"SELECT note, id FROM src", {true, false}, "SELECT id FROM src"},
      {"SELECT id FROM", {false}, "SELECT id FROM"},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectWithoutLongFields(c.in, c.isLong), c.out) << c.in;
}

TEST(LongFields, TheInsertNamesTheTargetColumnsAtTheKeptPositions) {
  EXPECT_EQ(InsertTarget("INSERT INTO [t].dst"), "[t].dst");
  EXPECT_EQ(InsertTarget("insert into  dst "), "dst");
  // Names read from the target's catalog are always quoted, its way.
  EXPECT_EQ(InsertHeadWithoutLongFields("[t].dst", {"a", "b", "c d"}, {false, true, false}, "\""),
            "INSERT INTO [t].dst(\"a\", \"c d\")");
  // A quote character inside a name is doubled, so it can't end the quoted name early.
  EXPECT_EQ(InsertHeadWithoutLongFields("[t].dst", {"a`b", "c"}, {false, false}, "`"),
            "INSERT INTO [t].dst(`a``b`, `c`)");
}

}  // namespace
}  // namespace fdk
