// A statement text run again and again (a batch of one-row INSERTs) reuses
// its translation and its prepared statement: each run still sees the
// database as it is then.

#include <gtest/gtest.h>

#include "appdb/database.h"
#include "appdb_test_util.h"
#include "vb/error.h"

namespace appdb {
namespace {

using test::Lines;

// Every test starts with an empty table t in a new app.mdb and sends the same kInsert text through
// Execute more than once, with other values, failures, schema changes or transactions in between.
// Rows reads the whole table back in id order, so a value left over from an earlier run shows as a
// wrong line.
class RepeatedStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = Database::Open(Path(), {.create = true});
    db_->Execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), amount DOUBLE)");
  }
  std::string Path() const { return (dir_.path() / "app.mdb").string(); }
  void Insert(int64_t id, const std::string& name, double amount) {
    db_->Execute(kInsert, {Value(id), Value(name), Value(amount)});
  }
  std::vector<std::string> Rows() { return Lines(db_->Execute("SELECT id, name, amount FROM t ORDER BY id")); }

  static constexpr const char* kInsert = "INSERT INTO t (id, name, amount) VALUES (?, ?, ?)";
  fdtest::ScratchDir dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(RepeatedStatement, EachRunWritesItsOwnValues) {
  for (int64_t id = 1; id <= 4; ++id) Insert(id, "n" + std::to_string(id), id * 0.5);
  // A Null in between and the same text again: nothing of the row before stays bound.
  db_->Execute(kInsert, {Value(int64_t{5}), Value(), Value(2.5)});
  Insert(6, "six", 3);
  // Whole amounts come back without a decimal part, so 2 * 0.5 reads as 1, and the empty Value of
  // row 5 reads as NULL.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|n1|0.5", "2|n2|1", "3|n3|1.5", "4|n4|2", "5|NULL|2.5", "6|six|3"}));
}

TEST_F(RepeatedStatement, TextsTakenInTurnEachKeepTheirColumns) {
  // Rows whose Nulls are left out take turns between INSERT texts.
  const std::string texts[] = {kInsert, "INSERT INTO t (id, amount) VALUES (?, ?)",
                               "INSERT INTO t (amount, id) VALUES (?, ?)", "INSERT INTO t (id) VALUES (?)",
                               "INSERT INTO t (name, id) VALUES (?, ?)"};
  std::vector<std::string> want;
  // Fifteen ids over five texts run each text three times, with the four others in between.
  for (int64_t id = 1; id <= 15; ++id) {
    const std::string name = "n" + std::to_string(id);
    const double amount = id + 0.5;
    switch (id % 5) {
      case 0: db_->Execute(texts[0], {Value(id), Value(name), Value(amount)}); break;
      case 1: db_->Execute(texts[1], {Value(id), Value(amount)}); break;
      // This text names amount before id, so the values follow that order: id 2 passes 2.5 first,
      // then 2.
      case 2: db_->Execute(texts[2], {Value(amount), Value(id)}); break;
      case 3: db_->Execute(texts[3], {Value(id)}); break;
      case 4: db_->Execute(texts[4], {Value(name), Value(id)}); break;
    }
    // These flags mirror the switch: name is written for remainders 0 and 4, amount for 0, 1 and
    // 2. Id 7 leaves 2 and reads 7|NULL|7.5; id 8 leaves 3 and has NULL for both.
    const bool hasName = id % 5 == 0 || id % 5 == 4, hasAmount = id % 5 <= 2;
    char amountText[32];
    std::snprintf(amountText, sizeof amountText, "%.10g", amount);
    want.push_back(std::to_string(id) + "|" + (hasName ? name : "NULL") + "|" + (hasAmount ? amountText : "NULL"));
  }
  EXPECT_EQ(Rows(), want);
}

TEST_F(RepeatedStatement, AFailedRunRaisesAndTheNextOneStillWorks) {
  Insert(1, "one", 1);
  Insert(2, "two", 2);
  // Id 2 is taken, so the primary key refuses the row; the kept statement must still be usable for
  // id 3.
  EXPECT_THROW(Insert(2, "again", 9), fdk::Error);
  EXPECT_THROW(db_->Execute(kInsert, {Value(int64_t{3})}), fdk::Error) << "too few parameters";
  Insert(3, "three", 3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|one|1", "2|two|2", "3|three|3"}));
}

TEST_F(RepeatedStatement, ATableMadeAgainIsWrittenByColumnNames) {
  Insert(1, "one", 1);
  Insert(2, "two", 2);
  db_->Execute("DROP TABLE t");
  EXPECT_THROW(Insert(3, "gone", 3), fdk::Error) << "the table is gone";
  // The same names return in reverse order. kInsert names its columns, so it must follow the new
  // table and not the old positions.
  db_->Execute("CREATE TABLE t (amount DOUBLE, name VARCHAR(20), id INTEGER PRIMARY KEY)");
  Insert(4, "four", 4);
  Insert(5, "five", 5);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"4|four|4", "5|five|5"}));
}

TEST_F(RepeatedStatement, TransactionsEndAndTheFileClosesWithAStatementKept) {
  db_->BeginTransaction();
  Insert(1, "one", 1);
  Insert(2, "two", 2);
  db_->Rollback();
  db_->BeginTransaction();
  Insert(3, "three", 3);
  Insert(4, "four", 4);
  db_->Commit();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"3|three|3", "4|four|4"}));
  Insert(5, "five", 5);
  Insert(6, "six", 6);
  // The first connection closes with the INSERT still kept. The reopened file holds ids 3 to 6,
  // since 1 and 2 were rolled back.
  db_.reset();
  auto again = Database::Open(Path());
  EXPECT_EQ(Lines(again->Execute("SELECT count(*) FROM t")), (std::vector<std::string>{"4"}));
  // Dropping the table needs an exclusive lock, so it would fail if the first connection still
  // held a lock on the file.
  again->Execute("DROP TABLE t");
}

}  // namespace
}  // namespace appdb
