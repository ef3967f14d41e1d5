// A transfer from one SQLite file into another done by SQLite itself, and
// every case where it leaves the rows to the row path with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "engine_fixtures.h"
#include "engine_state.h"
#include "sqlite_copy.h"
#include "vorx.h"

namespace {

using enginetest::Connection;
using enginetest::Exec;
using enginetest::Rows;
using enginetest::Scalar;

// The columns stand in the same order here and in kSelect, since values are paired with markers by
// position and not by name.
constexpr const char* kInsert = "insert into t (id, name, amount, stamp) values (?, ?, ?, ?)";
constexpr const char* kSelect = "select id, name, amount, stamp from s order by id";

// The members are public because the case lambdas below reach source and target through a
// SqliteCopy reference. C++ refuses protected access through a base reference from a derived test
// class.
class SqliteCopy : public ::testing::Test {
 public:
  // Runs more than once in a test: the table test calls it before each case, so it has to rebuild
  // everything from any earlier state.
  void SetUp() override {
    // The old connections are dropped before their files are removed. On the first run both are
    // empty already.
    source = Connection();
    target = Connection();
    // On the first run neither file exists; remove then returns false and does not throw.
    for (const char* file : {"s.db", "t.db"}) std::filesystem::remove(dir / file);
    // Each row brings its own difficulty: a sum that is not exactly 0.3, NULLs, a date with
    // slashes beside a huge double, a text that is no date, and a date with a T and a fraction.
    enginetest::MakeSqliteFile(dir / "s.db",
                               "create table s (id integer primary key, name varchar(40), amount double, "
                               "stamp timestamp);"
                               "insert into s values (1, 'one', 0.1 + 0.2, '2001-05-17 08:30:00'),"
                               "(2, NULL, NULL, NULL), (3, 'three', 1e300, '2001/05/17 08:30:02'),"
                               "(4, 'four', -0.0, 'not a date'), (5, 'five', 2.5, '2001-05-17T08:30:00.250');");
    enginetest::MakeSqliteFile(dir / "t.db",
                               "create table t (id integer primary key, name varchar(40), amount double, "
                               "stamp timestamp);");
    source = Connection(OpenDatabase((dir / "s.db").c_str()));
    target = Connection(OpenDatabase((dir / "t.db").c_str()));
    // The handle is used as an index into the engine's connections, so a negative one must not get
    // as far as Copy.
    ASSERT_GE(source.get(), 0);
    ASSERT_GE(target.get(), 0);
  }

  // An empty result means the rows were left to the row path; a value is the number of rows
  // copied. The default count is the five rows of s.
  std::optional<int64_t> Copy(const std::string& insert = kInsert, const std::string& select = kSelect,
                              int64_t count = 5) {
    return vorx::CopyBetweenSqliteFiles(insert, *vorx::State().connections[target.get()], select,
                                        *vorx::State().connections[source.get()], count);
  }

  // Reads through the target's own connection, so rows in a transaction still open there would be
  // counted too.
  std::string TargetCount() { return Scalar(target, "select count(*) from t"); }

  fdtest::ScratchDir dir;
  Connection source;
  Connection target;
};

TEST_F(SqliteCopy, MovesEveryValueAsTheRowPathWritesIt) {
  ASSERT_EQ(Copy(), std::optional<int64_t>(5));
  // Doubles to the last bit; dates of another form in ISO form, other texts
  // as they are; NULLs as NULLs.
  EXPECT_EQ(Scalar(target, "select count(*) from t where id = 1 and amount = 0.1 + 0.2"), "1");
  EXPECT_EQ(Scalar(target, "select count(*) from t where id = 3 and amount = 1e300"), "1");
  // The stamps come back with slashes whatever form they are stored in, so this list alone cannot
  // prove the stored text.
  EXPECT_EQ(Rows(target, "select id, name, typeof(amount), stamp from t order by id"),
            (std::vector<std::string>{"1|one|real|2001/05/17 08:30:00", "2|<null>|null|<null>",
                                      "3|three|real|2001/05/17 08:30:02", "4|four|real|not a date",
                                      "5|five|real|2001/05/17 08:30:00.250"}));
  // The condition compares the stored text. Row 3 was '2001/05/17 08:30:02' in the source and
  // matches only because the copy rewrote it with dashes.
  EXPECT_EQ(Scalar(target, "select stamp from t where id = 3 and stamp = '2001-05-17 08:30:02'"),
            "2001/05/17 08:30:02");
  // Both connections go on as before: the target writes, the source reads.
  Exec(target, "insert into t (id) values (6)");
  EXPECT_EQ(TargetCount(), "6");
  EXPECT_EQ(Scalar(source, "select count(*) from s"), "5");
}

TEST_F(SqliteCopy, LeavesTheRowsToTheRowPathWithNothingWritten) {
  // The defaults describe a transfer that would succeed, so each case changes only what should
  // make the copy give up.
  struct Case {
    const char* name;
    std::function<void(SqliteCopy&)> arrange;
    std::string insert = kInsert;
    std::string select = kSelect;
    int64_t count = 5;
  };
  // In the first case id 3 is taken before the copy starts, so rows 1 and 2 must not stay behind
  // when row 3 fails.
  const Case cases[] = {
      {"a key the target holds", [](SqliteCopy& t) { Exec(t.target, "insert into t (id) values (3)"); }},
      {"rows other than counted", [](SqliteCopy&) {}, kInsert, kSelect, 4},
      {"a temporary table of the source's connection",
       [](SqliteCopy& t) { Exec(t.source, "create temp table s2 as select * from s"); }, kInsert,
       "select id, name, amount, stamp from s2"},
      {"the target's transaction open", [](SqliteCopy& t) { ASSERT_EQ(BeginTrans(t.target), 0); }},
      {"a long column", [](SqliteCopy& t) { Exec(t.source, "create table m (id integer, memo longtext)"); },
       "insert into t (id, name) values (?, ?)", "select id, memo from m", 1},
      {"a table name of two parts", [](SqliteCopy&) {},
       "insert into main.t (id, name, amount, stamp) values (?, ?, ?, ?)"},
      {"another marker count", [](SqliteCopy&) {}, "insert into t (id, name) values (?, ?)"},
      {"a select that is not one query", [](SqliteCopy&) {}, kInsert, std::string(kSelect) + "; delete from t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GoogleTest calls SetUp once for the whole test; without this call the row of the first case
    // would still be there in the next ones.
    SetUp();
    c.arrange(*this);
    // Taken after arrange, as that step may write to the target itself: 1 in the first case, 0 in
    // the others.
    const std::string before = TargetCount();
    EXPECT_FALSE(Copy(c.insert, c.select, c.count));
    EXPECT_EQ(TargetCount(), before);
    // Ends the transaction that one case opens. The result is not checked, because the other cases
    // have none open.
    RollbackTrans(target);
  }
}

TEST_F(SqliteCopy, TargetHeldByAnotherConnectionIsLeftToTheRowPath) {
  Connection other(OpenDatabase((dir / "t.db").c_str()));
  ASSERT_EQ(BeginTrans(other), 0);
  // The insert makes this connection the file's writer, and SQLite allows one writer at a time.
  Exec(other, "insert into t (id) values (9)");
  EXPECT_FALSE(Copy());
  ASSERT_EQ(RollbackTrans(other), 0);
  // Row 9 went with the rollback, so 0 shows that Copy added nothing either.
  EXPECT_EQ(TargetCount(), "0");
}

TEST_F(SqliteCopy, SameFileOnBothConnectionsIsLeftToTheRowPath) {
  // The two handles differ although the file is one, so comparing handles would not reveal it.
  Connection again(OpenDatabase((dir / "s.db").c_str()));
  EXPECT_FALSE(vorx::CopyBetweenSqliteFiles("insert into s2 (id) values (?)", *vorx::State().connections[again.get()],
                                            "select id from s", *vorx::State().connections[source.get()], 5));
}

// Through the export: a failing row sends the whole transfer down the row
// path, which counts every row as ok or bad.
TEST_F(SqliteCopy, TransferWithABadRowCountsEveryRow) {
  Exec(target, "insert into t (id, name) values (3, 'kept')");
  // Starting at -1 shows whether the call really sets both counts, as 0 is a valid result.
  int32_t ok = -1, bad = -1;
  // The return value is the number of rows handled, 4 ok and 1 bad, and not the number written.
  EXPECT_EQ(TransferData(kInsert, target, kSelect, source, &ok, &bad), 5) << enginetest::DriverError(target);
  EXPECT_EQ(ok, 4);
  EXPECT_EQ(bad, 1);
  // Four new rows and the one that was there before.
  EXPECT_EQ(TargetCount(), "5");
  EXPECT_EQ(Scalar(target, "select name from t where id = 3"), "kept");
  // And one without: every row ok, written once.
  Exec(target, "delete from t");
  EXPECT_EQ(TransferData(kInsert, target, kSelect, source, &ok, &bad), 5);
  EXPECT_EQ(ok, 5);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(Scalar(target, "select count(distinct id) from t"), "5");
}

}  // namespace
