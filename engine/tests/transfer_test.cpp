// Bulk transfer between real drivers: arrays, progress, failing rows and the
// files around a transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine_fixtures.h"
#include "engine_state.h"
#include "transfer.h"
#include "vorx.h"

namespace {

// Moves rows with TransferData between SQLite, PostgreSQL and MariaDB and checks the returned
// count, ok and bad, the target's rows, the progress calls and the log and record files. For the
// Transfers tests, SetUp opens a source and a target and creates kSrc and kDst with the same
// columns, Fill writes numbered rows to the source and Move copies them. The progress callback,
// the log and the record files are set apart from any connection, so TearDown has to release them.
// Some tests use a callback to swap a file or end a session part-way. The TransferEdges tests open
// their own connections.
const std::string kTypes = enginetest::Unique("vorx_types");

const std::string kSrc = enginetest::Unique("vorx_src");

const std::string kMemo = enginetest::Unique("vorx_memo");

const std::string kDst = enginetest::Unique("vorx_dst");

using enginetest::Connection;
using enginetest::Exec;
using enginetest::Rows;
using enginetest::Scalar;

// The callback is a plain function without a context argument, so what it collects has to be
// global. SetUp clears it, because the tests of all pairs may share one process.
std::vector<std::pair<int32_t, int32_t>> gProgress;
void OnProgress(int32_t count, int32_t phase) { gProgress.emplace_back(count, phase); }

// One side of a transfer: a SQLite file, or a table on a server.
struct Side {
  std::string kind;  // "sqlite", "postgresql", "mariadb"
  std::string text;  // its OpenDatabase text
  Connection connection;
};

// The parameter is the pair of source kind and target kind, in that order.
class Transfers : public ::testing::TestWithParam<std::pair<std::string, std::string>> {
 protected:
  void SetUp() override {
    gProgress.clear();
    Open(GetParam().first, "source.db", source);
    // A fatal assertion or GTEST_SKIP inside Open returns from Open alone, so SetUp has to look at
    // the test's state and stop by itself.
    if (HasFatalFailure() || IsSkipped()) return;
    Open(GetParam().second, "target.db", target);
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_EQ(VorxAdvise(&OnProgress), 0);
    // Tables left by an interrupted run would make the create statements fail, so both names are
    // dropped first.
    Drop(target, kDst);
    Drop(source, kSrc);
    Exec(source.connection, "create table " + kSrc +
                                " (id integer primary key, name varchar(40), amount double precision, "
                                "stamp timestamp, maybe integer)");
    Exec(target.connection, "create table " + kDst +
                                " (id integer primary key, name varchar(40), amount double precision, "
                                "stamp timestamp, maybe integer)");
  }
  void TearDown() override {
    // The callback and the files outlive a test unless they are released here, also when the test
    // stopped at a failed assertion before its own close calls.
    VorxUnadvise(&OnProgress);
    CloseOkRecordFile();
    CloseBadRecordFile();
    CloseLogFile();
    // After a skipped or failed SetUp one side or both may have no connection.
    if (source.connection.get() >= 0) Drop(source, kSrc);
    if (target.connection.get() >= 0) Drop(target, kDst);
  }

  void Open(const std::string& kind, const char* file, Side& side) {
    side.kind = kind;
    std::string text;
    if (kind == "sqlite") {
      enginetest::MakeSqliteFile(dir / file, "pragma user_version = 1;");
      text = (dir / file).string();
    } else {
      auto name = fdtest::Env(kind == "postgresql" ? "FD_TEST_PG_DSN" : "FD_TEST_MARIADB_DSN");
      if (!name) {
        if (fdtest::InCi()) ADD_FAILURE() << kind << " data source missing";
        else GTEST_SKIP() << kind << " data source not set";
        return;
      }
      text = enginetest::DsnText(*name);
    }
    // The text is kept so that a test can open further sessions to the same database, as the
    // lost-connection test does.
    side.text = text;
    side.connection = Connection(OpenDatabase(text.c_str()));
    ASSERT_GE(side.connection.get(), 0) << kind;
  }

  static void Drop(Side& side, const std::string& table) {
    // The result is ignored on purpose of cleanup: a failing drop does not fail the test here.
    ExecuteDirect(side.connection, "drop table if exists " + table);
  }

  // Rows 1..n; every seventh has NULLs in its nullable columns.
  void Fill(int n) {
    std::string series;
    // Both branches write the same values. Row 7, for example, is 'name 7', 3.5, 08:30:07 and NULL
    // in maybe. The second branch is SQLite's SQL; no pair in the suite has MariaDB as its source.
    if (source.kind == "postgresql") {
      series = "insert into " + kSrc +
               " select g, 'name ' || g, g * 0.5, timestamp '2001-05-17 08:30:00' + g * interval '1 second', "
               "case when g % 7 = 0 then null else g end from generate_series(1, " +
               std::to_string(n) + ") g";
    } else {
      series = "insert into " + kSrc + " with recursive c(g) as (select 1 union all select g + 1 from c where g < " +
               std::to_string(n) +
               ") select g, 'name ' || g, g * 0.5, datetime('2001-05-17 08:30:00', '+' || g || ' seconds'), "
               "case when g % 7 = 0 then null else g end from c";
    }
    // The recursive query yields row 1 before it looks at the limit, so it would insert one row
    // even for n = 0. The guard keeps an empty source empty.
    if (n > 0) Exec(source.connection, series);
  }

  // The select must return five columns in the order of the insert's markers, since they are
  // matched by position. It names no order by default; tests that depend on which row comes when
  // pass their own select.
  int32_t Move(const std::string& select = "select id, name, amount, stamp, maybe from " + kSrc) {
    return TransferData("insert into " + kDst + " (id, name, amount, stamp, maybe) values (?, ?, ?, ?, ?)",
                        target.connection, select.c_str(), source.connection, &ok, &bad);
  }

  std::string TargetCount() { return Scalar(target.connection, "select count(*) from " + kDst); }
  std::string DistinctCount() { return Scalar(target.connection, "select count(distinct id) from " + kDst); }

  fdtest::ScratchDir dir;
  Side source;
  Side target;
  // Starting at -1, a count that the transfer did not write cannot be mistaken for a real 0.
  int32_t ok = -1;
  int32_t bad = -1;
};

TEST_P(Transfers, SmallSourceMovesInOneArrayWithoutProgress) {
  Fill(300);
  EXPECT_EQ(Move(), 300) << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 300);
  EXPECT_EQ(bad, 0);
  EXPECT_TRUE(gProgress.empty());
  // The two rows checked next stand for both cases of maybe: 7 is divisible by seven and has NULL,
  // 8 is not and keeps its value. Their amounts are half the id, 3.5 and 4.
  EXPECT_EQ(TargetCount(), "300");
  // Values and NULLs arrive as they were.
  EXPECT_EQ(Rows(target.connection, "select id, name, amount, maybe from " + kDst + " where id in (7, 8) order by id"),
            (std::vector<std::string>{"7|name 7|3.5|<null>", "8|name 8|4|8"}));
}

TEST_P(Transfers, LargeSourceMovesInArraysOf500WithProgress) {
  Fill(1200);
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id"), 1200)
      << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 1200);
  // Phase 1 comes once with the total, phase 2 after every 500 rows and once more for the
  // remaining 200, and phase 3 closes the transfer.
  EXPECT_EQ(gProgress,
            (std::vector<std::pair<int32_t, int32_t>>{{1200, 1}, {500, 2}, {1000, 2}, {1200, 2}, {1200, 3}}));
  EXPECT_EQ(TargetCount(), "1200");
  // The ids 1 to 1200 add up to 1200 * 1201 / 2 = 720600, so a row replaced by another would show
  // even though the count is right.
  EXPECT_EQ(Scalar(target.connection, "select sum(id) from " + kDst), "720600");
}

// Batches of more than 500 rows (a PostgreSQL side moves 1,000 or 2,000 a
// batch) still report progress every 500 rows, and the last rows once.
TEST_P(Transfers, ProgressEvery500RowsWhateverTheBatch) {
  Fill(4900);
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id"), 4900)
      << enginetest::DriverError(target.connection);
  std::vector<std::pair<int32_t, int32_t>> expected{{4900, 1}};
  // The loop gives 500 to 4500. 4900 is no multiple of 500 and is added below as the remainder, so
  // the whole transfer makes 12 calls.
  for (int32_t at = 500; at < 4900; at += 500) expected.emplace_back(at, 2);
  expected.insert(expected.end(), {{4900, 2}, {4900, 3}});
  EXPECT_EQ(gProgress, expected);
  EXPECT_EQ(DistinctCount(), "4900");
}

TEST_P(Transfers, UnionMovesWithoutProgress) {
  Fill(1200);
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc +
                 " where id <= 600 UNION "
                 "select id, name, amount, stamp, maybe from " +
                 kSrc + " where id > 600"),
            1200);
  // A plain select of the same 1,200 rows does report progress, as the test with 1,200 rows above
  // shows; here the UNION select must give no call at all, not even the one with the total.
  EXPECT_TRUE(gProgress.empty());
  EXPECT_EQ(TargetCount(), "1200");
}

TEST_P(Transfers, EmptySourceLeavesTheTargetAlone) {
  // The row put in beforehand shows that an empty source neither clears the target nor adds to it.
  Exec(target.connection, "insert into " + kDst + " (id) values (1)");
  const std::string okFile = (dir / "ok.xml").string();
  ASSERT_EQ(OpenOkRecordFile(okFile.c_str(), "id"), 0);
  EXPECT_EQ(Move(), 0);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(TargetCount(), "1");
  CloseOkRecordFile();
  EXPECT_EQ(fdtest::ReadFile(okFile), "");  // not even a schema: the target was not touched
}

TEST_P(Transfers, RowsThatViolateTheKeyAreBadAndOnlyThey) {
  Fill(1200);
  // First, middle and last row of the first array, and one in the middle of the second.
  for (int id : {1, 250, 500, 777})
    Exec(target.connection, "insert into " + kDst + " (id, name) values (" + std::to_string(id) + ", 'old')");
  const std::string log = (dir / "t.log").string();
  const std::string okFile = (dir / "ok.xml").string();
  const std::string badFile = (dir / "bad.xml").string();
  ASSERT_EQ(OpenLogFile(log.c_str()), 0);
  ASSERT_EQ(SetLogHead("bad row: "), 0);
  // The fields chosen here follow the head in every log line, joined by a comma and a space: "bad
  // row: 250, name 250".
  ASSERT_EQ(SetLogFields("id,name"), 0);
  ASSERT_EQ(OpenOkRecordFile(okFile.c_str(), "id"), 0);
  ASSERT_EQ(OpenBadRecordFile(badFile.c_str(), "id, name"), 0);
  // The return value counts the rows read, good and bad together: 1196 + 4 = 1200.
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id"), 1200)
      << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 1196);
  EXPECT_EQ(bad, 4);
  // 1200 is 1196 moved rows plus the 4 old ones. A good row that went in twice or was dropped
  // while its array was redone would change this or the distinct count.
  EXPECT_EQ(TargetCount(), "1200");
  EXPECT_EQ(DistinctCount(), "1200");
  EXPECT_EQ(Scalar(target.connection, "select count(*) from " + kDst + " where name = 'old'"), "4");
  // The files are closed before they are read, so that nothing is still waiting in a buffer.
  CloseLogFile();
  CloseOkRecordFile();
  CloseBadRecordFile();
  EXPECT_EQ(fdtest::ReadFile(log),
            "bad row: 1, name 1\nbad row: 250, name 250\nbad row: 500, name 500\nbad row: 777, name 777\n");
  const std::string badText = fdtest::ReadFile(badFile);
  EXPECT_NE(badText.find("\t<z:row id='250' name='name 250'/>\n"), std::string::npos) << badText;
  // Each row's record stands on a line of its own that begins with a tab, so counting tabs counts
  // the records.
  EXPECT_EQ(std::count(badText.begin(), badText.end(), '\t'), 4);
  const std::string okText = fdtest::ReadFile(okFile);
  EXPECT_EQ(std::count(okText.begin(), okText.end(), '\t'), 1196);
  // Row 250 failed in the middle of the first array. It must be missing from the ok file while its
  // neighbour 251, sent in the same array, is listed.
  EXPECT_EQ(okText.find("id='250'"), std::string::npos);
  EXPECT_NE(okText.find("\t<z:row id='251'/>\n"), std::string::npos);
}

TEST_P(Transfers, SecondTransferWithABadRowOnTheSameConnection) {
  Fill(30);
  Exec(target.connection, "insert into " + kDst + " (id) values (5)");
  EXPECT_EQ(Move(), 30) << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 29);
  EXPECT_EQ(bad, 1);
  // The same rows again: now every one of them is bad, and none is lost or doubled.
  Exec(target.connection, "delete from " + kDst + " where id > 20");
  // Ids 1 to 20 are still in the target and fail on the key. Ids 21 to 30 were deleted and go in
  // again, so ok is 10, bad is 20 and the table is back at 30 rows.
  EXPECT_EQ(Move(), 30) << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 10);
  EXPECT_EQ(bad, 20);
  EXPECT_EQ(TargetCount(), "30");
  EXPECT_EQ(DistinctCount(), "30");
}

TEST_P(Transfers, FullDiskEndsTheTransferAndKeepsNothingUnrecorded) {
  Fill(1200);
  // On Linux /dev/full can be opened, but writes to it fail as if the disk were full. So the open
  // succeeds and the error comes up only once the transfer has records to write.
  ASSERT_EQ(OpenOkRecordFile("/dev/full", "id, name"), 0);
  EXPECT_EQ(Move(), -31);
  EXPECT_EQ(enginetest::Message(-31), "Cannot write file /dev/full");
  // Nothing was committed, and the counts say so.
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(TargetCount(), "0");
  // The transfer runs in a transaction of its own here, and it must hand the connection back in
  // autocommit even when it ends with an error.
  EXPECT_TRUE(vorx::State().connections[target.connection.get()]->AutocommitOn());
}

TEST_P(Transfers, CallerTransactionSurvivesABadRow) {
  Fill(20);
  Exec(target.connection, "insert into " + kDst + " (id) values (10)");
  ASSERT_EQ(BeginTrans(target.connection), 0);
  EXPECT_EQ(Move(), 20) << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 19);
  EXPECT_EQ(bad, 1);
  // Another insert after the bad row shows that the caller's transaction is still usable. The
  // commit then keeps 19 moved rows, the old row 10 and this one, 21 in all.
  Exec(target.connection, "insert into " + kDst + " (id) values (100)");
  ASSERT_EQ(CommitTrans(target.connection), 0) << enginetest::DriverError(target.connection);
  EXPECT_EQ(TargetCount(), "21");
  // And a rolled-back caller transaction takes the transfer's rows with it.
  Exec(target.connection, "delete from " + kDst);
  ASSERT_EQ(BeginTrans(target.connection), 0);
  EXPECT_EQ(Move(), 20);
  // The transfer reported 20 rows, but inside a caller's transaction that does not make them
  // durable; the rollback takes them all.
  ASSERT_EQ(RollbackTrans(target.connection), 0);
  EXPECT_EQ(TargetCount(), "0");
}

TEST_P(Transfers, LongSourceColumnIsRefused) {
  ExecuteDirect(source.connection, "drop table if exists " + kMemo);
  // What is long on each: Jet's memo as SQLite writes it, bytea, LONGTEXT.
  const char* memo = source.kind == "postgresql" ? "bytea" : "longtext";
  Exec(source.connection, "create table " + kMemo + " (id integer, memo " + memo + ")");
  Exec(source.connection, "insert into " + kMemo + " values (1, 'long text')");
  // The value is only nine characters long, so it is the column's type and not the length of its
  // data that gets the select refused.
  EXPECT_EQ(TransferData("insert into " + kDst + " (id, name) values (?, ?)", target.connection,
                         "select id, memo from " + kMemo, source.connection, &ok, &bad),
            -22);
  EXPECT_EQ(TargetCount(), "0");
  Exec(source.connection, "drop table " + kMemo);
}

TEST_P(Transfers, NullInEveryColumnTypeArrivesAsNull) {
  auto ddl = [](const std::string& kind, const std::string& table) {
    // Depending on the server's settings, a MariaDB timestamp column may store the current time
    // when it is given NULL. A datetime column keeps the NULL.
    const char* stamp = kind == "mariadb" ? "datetime" : "timestamp";
    return std::string("create table ") + table +
           " (k integer, i integer, s smallint, b bigint, v varchar(10), c char(3), "
           "d double precision, r real, n numeric(8,2), dt date, tm time, ts " +
           stamp + ")";
  };
  for (Side* side : {&source, &target}) ExecuteDirect(side->connection, "drop table if exists " + kTypes);
  Exec(source.connection, ddl(source.kind, kTypes));
  Exec(target.connection, ddl(target.kind, kTypes));
  // Only k is set, so this row has NULL in each of the other eleven columns. The second row has a
  // value in every column, which puts NULL and value side by side in one batch.
  Exec(source.connection, "insert into " + kTypes + " (k) values (1)");
  Exec(source.connection, "insert into " + kTypes +
                              " values (2, 7, 8, 9000000000, 'text', 'abc', 0.1, 1.5, 12.50, "
                              "'2001-05-17', '08:30:00', '2001-05-17 08:30:00')");
  const char* columns = "k, i, s, b, v, c, d, r, n, dt, tm, ts";
  EXPECT_EQ(
      TransferData(
          (std::string("insert into " + kTypes + " (") + columns + ") values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
              .c_str(),
          target.connection, (std::string("select ") + columns + " from " + kTypes + " order by k").c_str(),
          source.connection, &ok, &bad),
      2)
      << enginetest::DriverError(target.connection) << enginetest::DriverError(source.connection);
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(
      Scalar(target.connection,
             "select count(*) from " + kTypes +
                 " where k = 1 and i is null and s is null and b is null and v is null and "
                 "c is null and d is null and r is null and n is null and dt is null and tm is null and ts is null"),
      "1");
  auto row = Rows(target.connection, "select i, s, b, v, d, r, n, dt, ts from " + kTypes + " where k = 2");
  ASSERT_EQ(row.size(), 1u);
  // The text is searched and not compared whole because drivers may write the numeric as 12.5 or
  // 12.50, and both contain this piece. The columns c and tm are left out of the select.
  EXPECT_NE(row[0].find("7|8|9000000000|text|0.1|1.5|12.5"), std::string::npos) << row[0];
  EXPECT_NE(row[0].find("2001-05-17|2001/05/17 08:30:00"), std::string::npos) << row[0];
  for (Side* side : {&source, &target}) ExecuteDirect(side->connection, "drop table " + kTypes);
}

// Across the engine's commit every 10,000 rows: a bad row just after the
// boundary is bad alone, and every row counted ok is in the target.
TEST_P(Transfers, BadRowJustAfterTheCommitBoundary) {
  Fill(20000);
  // With 10,001 rows the bad row is the last one and the only one after the commit at 10,000. With
  // 20,000 rows it is followed by 9,999 good ones that still have to arrive.
  for (int rows : {10001, 20000}) {
    SCOPED_TRACE(rows);
    Exec(target.connection, "delete from " + kDst);
    Exec(target.connection, "insert into " + kDst + " (id, name) values (10001, 'old')");
    EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " where id <= " + std::to_string(rows) +
                   " order by id"),
              rows)
        << enginetest::DriverError(target.connection);
    EXPECT_EQ(ok, rows - 1);
    EXPECT_EQ(bad, 1);
    // The old row is not counted here, so this compares ok with the rows the transfer itself put
    // in: 10,000 in the first round and 19,999 in the second.
    EXPECT_EQ(Scalar(target.connection, "select count(*) from " + kDst + " where name <> 'old'"), std::to_string(ok));
    EXPECT_EQ(TargetCount(), std::to_string(rows));
    EXPECT_EQ(DistinctCount(), std::to_string(rows));
  }
}

// Around the prepared batch size, its remainder and the commit size: every
// row arrives once, NULLs as NULLs.
TEST_P(Transfers, RowCountsAroundBatchAndCommitSizes) {
  Fill(10001);
  for (int rows : {1, 63, 64, 499, 501, 10001}) {
    SCOPED_TRACE(rows);
    // The rounds share one target table, and rows left from the round before would fail on the
    // key.
    Exec(target.connection, "delete from " + kDst);
    const std::string n = std::to_string(rows);
    EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " where id <= " + n + " order by id"), rows)
        << enginetest::DriverError(target.connection);
    EXPECT_EQ(ok, rows);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(DistinctCount(), n);
    // The sum belongs to ids 1 to n, each once: 63 rows give 63 * 64 / 2 = 2016. Together with the
    // distinct count it shows a missing, doubled or foreign row.
    EXPECT_EQ(Scalar(target.connection, "select sum(id) from " + kDst), std::to_string(int64_t{rows} * (rows + 1) / 2));
    // count(maybe) passes over NULLs, and integer division gives the number of multiples of seven.
    // For 63 rows that is 63 - 9 = 54, and for 10,001 rows 10001 - 1428 = 8573.
    EXPECT_EQ(Scalar(target.connection, "select count(maybe) from " + kDst), std::to_string(rows - rows / 7));
  }
}

// A bad row in the third batch inside the caller's transaction: the batch's
// savepoint holds (else the transfer would stop), the rows before it stay
// and the caller commits them with its own.
TEST_P(Transfers, BadRowInsideALaterBatchKeepsTheCallersRows) {
  Fill(1500);
  Exec(target.connection, "insert into " + kDst + " (id, name) values (1250, 'old')");
  ASSERT_EQ(BeginTrans(target.connection), 0);
  // This row is written before the transfer, in the same transaction. If handling the bad row
  // undid more than its own batch, it would be lost as well.
  Exec(target.connection, "insert into " + kDst + " (id, name) values (5000, 'caller')");
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id"), 1500)
      << enginetest::DriverError(target.connection);
  EXPECT_EQ(ok, 1499);
  EXPECT_EQ(bad, 1);
  ASSERT_EQ(CommitTrans(target.connection), 0) << enginetest::DriverError(target.connection);
  // 1,499 moved rows, the old row 1250 and the caller's row 5000 make 1,501.
  EXPECT_EQ(TargetCount(), "1501");
  EXPECT_EQ(Scalar(target.connection, "select count(*) from " + kDst + " where id < 1250 and name like 'name %'"),
            "1249");
  EXPECT_EQ(Scalar(target.connection, "select name from " + kDst + " where id = 1250"), "old");
}

// The callback has no argument for state, so the flag is global. It makes the swap happen once and
// lets the test check that it happened at all.
bool gFullDiskSwapped = false;
// Past the first commit, the ok record file becomes a full disk: the next
// batch's record write fails and ends the transfer.
void FillDiskAfterTheBoundary(int32_t count, int32_t phase) {
  // The phase has to be checked as well as the count: the call with phase 1 already carries the
  // total, 20,000 in this test, and would swap the file before a single row is moved.
  if (phase != 2 || count < 10500 || gFullDiskSwapped) return;
  gFullDiskSwapped = true;
  OpenOkRecordFile("/dev/full", "id");
}

TEST_P(Transfers, FailureAfterTheCommitBoundaryKeepsTheCommittedRows) {
  Fill(20000);
  // The flag keeps its value from one pair's run to the next, so without this reset the swap would
  // take place for the first pair only.
  gFullDiskSwapped = false;
  ASSERT_EQ(VorxAdvise(&FillDiskAfterTheBoundary), 0);
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id"), VORX_CANNOT_WRITE_FILE);
  VorxUnadvise(&FillDiskAfterTheBoundary);
  EXPECT_TRUE(gFullDiskSwapped);
  // The rows up to the last commit stay (PostgreSQL too: a multi-row batch
  // that fails undoes its savepoint only), the rest are undone, and the
  // counts are exactly what stayed.
  EXPECT_EQ(ok, 10000);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(TargetCount(), std::to_string(ok));
  // The rows are read in the order of their ids, so the highest id equals the count only if the
  // kept rows are exactly 1 to 10,000.
  EXPECT_EQ(Scalar(target.connection, "select max(id) from " + kDst), std::to_string(ok));
  EXPECT_TRUE(vorx::State().connections[target.connection.get()]->AutocommitOn());
}

bool gFullLogSwapped = false;
// Past the first commit, the transfer log becomes a full disk: the next
// failed row's log line cannot be written and ends the transfer.
void FillLogDiskAfterTheBoundary(int32_t count, int32_t phase) {
  if (phase != 2 || count < 10500 || gFullLogSwapped) return;
  gFullLogSwapped = true;
  // Unlike the record file, the log gets a line only for a failed row. The transfer therefore goes
  // on past the swap and ends at the row that fails on the key.
  OpenLogFile("/dev/full");
}

size_t RecordRows(const std::filesystem::path& file) {
  const std::string text = fdtest::ReadFile(file);
  size_t rows = 0;
  // The search goes on one character behind each hit, so it moves forward and stops when no
  // further record is found. An empty file gives 0.
  for (size_t at = text.find("<z:row"); at != std::string::npos; at = text.find("<z:row", at + 1)) ++rows;
  return rows;
}

// The rows written after the last commit are undone on the target: the ok
// file then lists exactly the rows that stay, and the bad file none of the
// undone ones.
TEST_P(Transfers, RecordFilesAfterARollbackListOnlyTheRowsThatStay) {
  Fill(20000);
  // Row 15,000 fails on the target's key, after the first commit.
  Exec(target.connection, "insert into " + kDst + " (id, name) values (15000, 'old')");
  const auto okFile = dir / "ok.xml";
  const auto badFile = dir / "bad.xml";
  ASSERT_EQ(OpenOkRecordFile(okFile.c_str(), "id"), 0);
  ASSERT_EQ(OpenBadRecordFile(badFile.c_str(), "id"), 0);
  ASSERT_EQ(OpenLogFile((dir / "log.txt").c_str()), 0);
  gFullLogSwapped = false;
  ASSERT_EQ(VorxAdvise(&FillLogDiskAfterTheBoundary), 0);
  EXPECT_EQ(Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id"), VORX_CANNOT_WRITE_FILE);
  VorxUnadvise(&FillLogDiskAfterTheBoundary);
  EXPECT_TRUE(gFullLogSwapped);
  // Where the last commit before row 15,000 falls depends on the size of the batches, so only a
  // range is given here. The exact value is checked below against the target and the ok file.
  EXPECT_GE(ok, 10000);
  EXPECT_LT(ok, 15000);
  // Row 15,000 did fail, but after the last commit. Its batch is undone, so it counts neither as
  // ok nor as bad, and the bad file has no record of it.
  EXPECT_EQ(bad, 0);
  const std::string kept = Scalar(target.connection, "select count(*) from " + kDst + " where name <> 'old'");
  EXPECT_EQ(kept, std::to_string(ok));
  EXPECT_EQ(std::to_string(RecordRows(okFile)), kept);
  EXPECT_EQ(RecordRows(badFile), 0u);
  // What stays reads as the transfer's rows, each once, the last one last.
  const std::string okText = fdtest::ReadFile(okFile);
  // Rows are read by id, so the last one kept has the id ok. It must be listed, and the next one,
  // which was written and then undone, must not be.
  EXPECT_NE(okText.find("id='" + std::to_string(ok) + "'/>\n"), std::string::npos);
  EXPECT_EQ(okText.find("id='" + std::to_string(ok + 1) + "'"), std::string::npos);
}

// The server ends the session of one side part-way (as an administrator
// or a restart would), from a second connection, once 10,500 rows are
// moved.
int32_t gKiller = -1;
// The statement is also the switch: it is cleared once it has run, so a later progress call does
// nothing, and the test sees from the empty string that the session was ended.
std::string gKill;
void KillAfterTheBoundary(int32_t count, int32_t phase) {
  // Phase 1 reports the total and would pass the count test before any row is moved, so only phase
  // 2 counts.
  if (phase != 2 || count < 10500 || gKill.empty()) return;
  EXPECT_GE(ExecuteDirect(gKiller, gKill), 0) << enginetest::DriverError(gKiller);
  gKill.clear();
}

// Without a bad row before, and with one in the first batch (the
// row-by-row statement is ready then): a lost connection is never a bad row.
TEST_P(Transfers, LostServerConnectionEndsTheTransferWithTheCommittedCounts) {
  // The target is taken if it is a server, otherwise the source. A pair of two SQLite files has no
  // session that could be ended and is skipped.
  Side* server = target.kind != "sqlite" ? &target : source.kind != "sqlite" ? &source : nullptr;
  if (!server) GTEST_SKIP() << "no server side";
  Fill(20000);
  Connection killer(OpenDatabase(server->text.c_str()));
  ASSERT_GE(killer.get(), 0);
  // The target has to be read after the loss over a connection that is still alive. If the
  // target's session is the one ended, that is the killer's; otherwise it is the target's own.
  const int32_t reader = server == &target ? killer.get() : target.connection.get();
  for (bool badRow : {false, true}) {
    SCOPED_TRACE(badRow ? "with a bad row before" : "every row good");
    if (badRow) {
      // The first round ended this side's session, so the second needs a new one. It also has to
      // clear the rows the first round committed.
      server->connection = Connection(OpenDatabase(server->text.c_str()));
      ASSERT_GE(server->connection.get(), 0);
      Exec(reader, "delete from " + kDst);
      Exec(reader, "insert into " + kDst + " (id, name) values (5, 'old')");
    }
    gKiller = killer.get();
    // The statement is made for the session open now, so it has to be built after the reconnect
    // and anew in each round.
    gKill = enginetest::EndSessionStatement(server->connection, server->kind);
    ASSERT_FALSE(gKill.empty());
    ASSERT_EQ(OpenOkRecordFile((dir / "ok.xml").c_str(), "id"), 0);
    ASSERT_EQ(VorxAdvise(&KillAfterTheBoundary), 0);
    const int32_t moved = Move("select id, name, amount, stamp, maybe from " + kSrc + " order by id");
    VorxUnadvise(&KillAfterTheBoundary);
    EXPECT_TRUE(gKill.empty()) << "the session was not ended";
    EXPECT_EQ(moved, VORX_SQL_ERROR);
    // The message is read from the target's connection also when it was the source that was lost.
    const std::string message = enginetest::DriverError(target.connection);
    EXPECT_NE(message.find(std::string("The connection to the ") + (server == &target ? "target" : "source") +
                           " database was lost"),
              std::string::npos)
        << message;
    // What was committed is counted, once, and nothing else.
    EXPECT_EQ(bad, badRow ? 1 : 0);
    // The session ends once 10,500 rows are reported, after the first commit. At least the first
    // 10,000 rows read are therefore settled, each as ok or as bad.
    EXPECT_GE(ok + bad, 10000);
    EXPECT_EQ(Scalar(reader, "select count(*) from " + kDst + " where name <> 'old'"), std::to_string(ok));
    EXPECT_EQ(Scalar(reader, "select count(distinct id) from " + kDst), std::to_string(ok + bad));
    // The old row 5 fills the gap of the bad row, so the ids run from 1 to ok + bad without a
    // hole. If the last commit was at row 10,000, the second round has ok 9,999, bad 1 and a
    // highest id of 10,000.
    EXPECT_EQ(Scalar(reader, "select max(id) from " + kDst), std::to_string(ok + bad));
    // The ok file lists the committed rows alone.
    EXPECT_EQ(RecordRows(dir / "ok.xml"), static_cast<size_t>(ok));
  }
  // TearDown drops the tables over the sides' own connections, and one of those has lost its
  // session. The table on that side is dropped here, over the connection that still works.
  ExecuteDirect(killer, "drop table if exists " + (server == &target ? kDst : kSrc));
}

INSTANTIATE_TEST_SUITE_P(Drivers, Transfers,
                         ::testing::Values(std::make_pair("sqlite", "sqlite"), std::make_pair("sqlite", "postgresql"),
                                           std::make_pair("sqlite", "mariadb"), std::make_pair("postgresql", "sqlite")),
                         [](const auto& info) { return info.param.first + "_to_" + info.param.second; });

// The widest row one multi-row INSERT takes on each server (64 rows under
// psqlODBC's 7,490 parameters, 128 under MariaDB's 65,535), and one column more,
// which goes by parameter arrays: both move every value.
TEST(TransferEdges, WidestMultiRowTableAndOneColumnMore) {
  // On PostgreSQL 64 rows of 117 columns need 7,488 parameters and fit under 7,490, while 118
  // columns would need 7,552.
  for (const auto& [dsn, widest] : {std::pair<const char*, int>{"FD_TEST_PG_DSN", 117}, {"FD_TEST_MARIADB_DSN", 255}}) {
    SCOPED_TRACE(dsn);
    auto name = fdtest::Env(dsn);
    if (!name) {
      if (fdtest::InCi()) ADD_FAILURE() << dsn << " missing";
      // The loop goes on to the other server, so one missing data source does not keep the other
      // from being tested.
      continue;
    }
    Connection server(OpenDatabase(enginetest::DsnText(*name).c_str()));
    ASSERT_GE(server.get(), 0);
    const auto& traits = vorx::State().connections[server.get()]->traits();
    for (int columns : {widest, widest + 1}) {
      SCOPED_TRACE(columns);
      // A result of 0 means that no multi-row statement is possible. This makes sure that the two
      // widths really take the two different ways before any row is moved.
      EXPECT_EQ(vorx::MultiRowsPerStatement(traits, columns, 500) > 0, columns == widest);
      std::string ddl = " (c1 integer primary key", list = "c1", markers = "?", values = "g";
      for (int i = 2; i <= columns; ++i) {
        const std::string c = "c" + std::to_string(i);
        ddl += ", " + c + " integer";
        list += ", " + c;
        markers += ", ?";
        // In row g the first column holds g and column i holds g + i, so neighbouring columns
        // differ and a value bound to the wrong column changes the sum checked below.
        values += ", g + " + std::to_string(i);
      }
      ddl += ")";
      fdtest::ScratchDir dir;
      enginetest::MakeSqliteFile(dir / "wide.db", "create table w" + ddl +
                                                      "; insert into w with recursive s(g) as (select 1 union all "
                                                      "select g + 1 from s where g < 200) select " +
                                                      values + " from s;");
      Connection source(OpenDatabase((dir / "wide.db").c_str()));
      ASSERT_GE(source.get(), 0);
      const std::string table = enginetest::Unique("vorx_wide");
      Exec(server, "create table " + table + ddl);
      int32_t ok = 0, bad = 0;
      EXPECT_EQ(TransferData(("insert into " + table + " (" + list + ") values (" + markers + ")").c_str(), server,
                             ("select " + list + " from w").c_str(), source, &ok, &bad),
                200)
          << enginetest::DriverError(server).substr(0, 300);
      EXPECT_EQ(ok, 200);
      const std::string last = "c" + std::to_string(columns);
      // The last column is the one that a wrong limit would hit first. Over g = 1 to 200 its sum
      // is 20,100 + 200 * columns, for 117 columns 43,500.
      EXPECT_EQ(Scalar(server, "select sum(" + last + ") from " + table),
                std::to_string(200 * 201 / 2 + 200 * columns));
      ExecuteDirect(server, "drop table " + table);
    }
  }
}

TEST(TransferEdges, BadHandlesAndWaiting) {
  int32_t ok = 9, bad = 9;
  // Neither number is an open connection. The counts start at 9 to show that they are set to 0
  // even when the transfer is refused at once.
  EXPECT_EQ(TransferData("insert", 50, "select", -1, &ok, &bad), -1);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(WaitForTableReady(50, "t", 0, 100), -1);

  fdtest::ScratchDir dir;
  enginetest::MakeSqliteFile(dir / "w.db", "create table t (a integer); insert into t values (1), (2);");
  Connection c(OpenDatabase((dir / "w.db").c_str()));
  ASSERT_GE(c.get(), 0);
  // The table has two rows, so waiting for two succeeds and waiting for three runs out of time.
  // With a wait of 0 the answer is -1 although the rows are there, and a missing table is never
  // ready, even for 0 rows.
  EXPECT_EQ(WaitForTableReady(c, "t", 2, 20), 0);
  EXPECT_EQ(WaitForTableReady(c, "t", 3, 50), -1);
  EXPECT_EQ(WaitForTableReady(c, "t", 2, 0), -1);
  EXPECT_EQ(WaitForTableReady(c, "missing_table", 0, 30), -1);
}

TEST(TransferEdges, SameSqliteFileOnTwoConnections) {
  fdtest::ScratchDir dir;
  enginetest::MakeSqliteFile(
      dir / "one.db",
      "create table a (id integer primary key, v varchar(10)); create table b (id integer primary key, v varchar(10));"
      "insert into a with recursive c(g) as (select 1 union all select g + 1 from c where g < 2000) "
      "select g, 'v' || g from c;");
  // In SQLite's rollback journal mode a connection that is still reading keeps another one from
  // committing to the same file. The open select on the source thus stands in the way of the
  // target's commit.
  Connection source(OpenDatabase((dir / "one.db").c_str()));
  Connection target(OpenDatabase((dir / "one.db").c_str()));
  int32_t ok = 0, bad = 0;
  EXPECT_EQ(TransferData("insert into b (id, v) values (?, ?)", target, "select id, v from a", source, &ok, &bad), 2000)
      << enginetest::DriverError(target);
  EXPECT_EQ(ok, 2000);
  EXPECT_EQ(Scalar(target, "select count(*) from b"), "2000");
  // And on one connection for both sides.
  Exec(target, "delete from b");
  // Here one handle both reads and writes, so the select has to stay readable while inserts run on
  // the same connection. The counts must be the same as with two connections.
  EXPECT_EQ(TransferData("insert into b (id, v) values (?, ?)", target, "select id, v from a", target, &ok, &bad), 2000)
      << enginetest::DriverError(target);
  EXPECT_EQ(Scalar(target, "select count(*) from b"), "2000");
}

// A transfer between two connections to one SQLite file leaves the file
// in the journal mode it had (WAL would stay in the file for good), after
// a good and after a failing transfer.
TEST(TransferEdges, SameSqliteFileKeepsItsJournalMode) {
  fdtest::ScratchDir dir;
  enginetest::MakeSqliteFile(dir / "one.db",
                             "create table a (id integer primary key); create table b (id integer primary key);"
                             "insert into a values (1), (2), (3);");
  {
    Connection source(OpenDatabase((dir / "one.db").c_str()));
    Connection target(OpenDatabase((dir / "one.db").c_str()));
    int32_t ok = 0, bad = 0;
    EXPECT_EQ(TransferData("insert into b (id) values (?)", target, "select id from a", source, &ok, &bad), 3)
        << enginetest::DriverError(target);
    // The missing table makes the select fail. The three rows of the good transfer before it must
    // stay, and the journal mode is checked only after both transfers have run.
    EXPECT_LT(TransferData("insert into b (id) values (?)", target, "select id from no_such_table", source, &ok, &bad),
              0);
    EXPECT_EQ(Scalar(source, "select count(*) from b"), "3");
  }
  // Both connections are closed by the end of the block above, so this one sees what is stored in
  // the file and not a setting held by an open connection.
  Connection later(OpenDatabase((dir / "one.db").c_str()));
  EXPECT_EQ(Scalar(later, "pragma journal_mode"), "delete");
  EXPECT_FALSE(std::filesystem::exists(dir / "one.db-wal"));
}

TEST(TransferEdges, JetSourceMovesRowByRow) {
  // The macro declares jet, the path of the fixture file, which is opened as the source below.
  FD_REQUIRE_SHARED_FIXTURE(jet, "access/testV1997.mdb");
  fdtest::ScratchDir dir;
  enginetest::MakeSqliteFile(
      dir / "t.db", "create table t (a varchar(50), b varchar(100), d integer, e integer, f double, g timestamp);");
  Connection source(OpenDatabase(jet.c_str()));
  Connection target(OpenDatabase((dir / "t.db").c_str()));
  ASSERT_GE(source.get(), 0);
  int32_t ok = 0, bad = 0;
  EXPECT_EQ(TransferData("insert into t (a, b, d, e, f, g) values (?, ?, ?, ?, ?, ?)", target,
                         "select A, B, D, E, F, G from Table1", source, &ok, &bad),
            2)
      << enginetest::DriverError(target) << enginetest::DriverError(source);
  EXPECT_EQ(ok, 2);
  EXPECT_EQ(Rows(target, "select a, b, d, e, f, g from t order by a"),
            (std::vector<std::string>{"a|b|0|0|0|1981/12/12 00:00:00",
                                      "abcdefg|hijklmnop|222|333333333|444.555|1974/09/21 00:00:00"}));
}

TEST(TransferEdges, ValueLongerThanItsColumnMovesWholeNeverCut) {
  fdtest::ScratchDir dir;
  // SQLite keeps a VARCHAR(5) value of any length whole; the middle row of
  // the block is read again on its own.
  const std::string longValue = std::string(300, 'x');
  // The 300-character value is 60 times the declared width and stands between two short ones, so
  // reading it again must not disturb the rows before and after it.
  enginetest::MakeSqliteFile(
      dir / "s.db", "create table s (id integer, v varchar(5)); insert into s values (1, 'short'), (2, '" + longValue +
                        "'), (3, 'ok');");
  enginetest::MakeSqliteFile(dir / "t.db", "create table t (id integer, v varchar(255));");
  Connection source(OpenDatabase((dir / "s.db").c_str()));
  Connection target(OpenDatabase((dir / "t.db").c_str()));
  const std::string okFile = (dir / "ok.xml").string();
  // The record file lists v too, because the value must be whole there as well as in the target.
  ASSERT_EQ(OpenOkRecordFile(okFile.c_str(), "id,v"), 0);
  int32_t ok = 0, bad = 0;
  EXPECT_EQ(TransferData("insert into t (id, v) values (?, ?)", target, "select id, v from s", source, &ok, &bad), 3);
  CloseOkRecordFile();
  EXPECT_EQ(ok, 3);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(Rows(target, "select id, v from t order by id"),
            (std::vector<std::string>{"1|short", "2|" + longValue, "3|ok"}));
  EXPECT_NE(fdtest::ReadFile(okFile).find("v='" + longValue + "'"), std::string::npos);
}

TEST(TransferEdges, OracleTargetGetsItsNullDatesBack) {
  fdtest::ScratchDir dir;
  enginetest::MakeSqliteFile(
      dir / "s.db",
      "create table s (id integer, stamp timestamp); insert into s values (1, NULL), (2, '2001-05-17 08:30:00');");
  enginetest::MakeSqliteFile(dir / "t.db", "create table t (id integer, stamp timestamp);");
  Connection source(OpenDatabase((dir / "s.db").c_str()));
  Connection target(OpenDatabase((dir / "t.db").c_str()));
  // The target is still a SQLite file; only the names the engine goes by are changed. That makes
  // it treat the connection as Oracle without an Oracle server.
  vorx::State().connections[target.get()]->SetDriverNamesForTest("Oracle", "libsqora.so");
  int32_t ok = 0, bad = 0;
  EXPECT_EQ(
      TransferData("insert into t (id, stamp) values (?, ?)", target, "select id, stamp from s", source, &ok, &bad), 2)
      << enginetest::DriverError(target);
  // Row 1 must arrive as NULL and not as some date, and the real date beside it must be unchanged.
  EXPECT_EQ(Rows(target, "select id, stamp from t order by id"),
            (std::vector<std::string>{"1|<null>", "2|2001/05/17 08:30:00"}));
  EXPECT_TRUE(vorx::State().connections[target.get()]->AutocommitOn());
}

}  // namespace

namespace {

// A SQLite TIMESTAMP value that is text but no date is never written as
// NULL: a target column that takes text gets the text, one that does not
// makes the row bad with a log line saying why. The dates around it move as
// dates, inside one multi-row batch.
TEST(TransferEdges, SqliteTimestampTextThatIsNoDateIsNeverNull) {
  struct Case {
    const char* target;  // "sqlite" or a server's data source variable
    const char* type;    // the target column's type
    bool takesText;
  };
  // SQLite does not enforce a declared type, so even its timestamp column stores any text. The
  // date columns of the two servers refuse it, which makes them the two cases with bad rows.
  const Case cases[] = {{"sqlite", "timestamp", true},
                        {"sqlite", "varchar(40)", true},
                        {"FD_TEST_PG_DSN", "varchar(40)", true},
                        {"FD_TEST_PG_DSN", "timestamp", false},
                        {"FD_TEST_MARIADB_DSN", "varchar(40)", true},
                        {"FD_TEST_MARIADB_DSN", "datetime(3)", false}};
  fdtest::ScratchDir dir;
  // Rows 2 and 5 are text but no date, and the empty string is one of them, not a NULL. Row 3 is a
  // real NULL. Rows 4 and 7 are dates in other forms, with a T and a fraction and with slashes.
  enginetest::MakeSqliteFile(dir / "s.db",
                             "create table s (id integer, stamp timestamp);"
                             "insert into s values (1, '2001-05-17 08:30:00'), (2, 'not a date'), (3, NULL),"
                             "(4, '2001-05-17T08:30:00.250'), (5, ''), (6, '2001-05-17 08:30:01'),"
                             "(7, '2001/05/17 08:30:02');");
  Connection source(OpenDatabase((dir / "s.db").c_str()));
  ASSERT_GE(source.get(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.type);
    std::string text;
    if (std::string(c.target) == "sqlite") {
      text = (dir / "t.db").string();
      // Both SQLite cases use the same file name, so the second has to start without the first
      // one's file. The connection to it was closed at the end of the previous round.
      std::filesystem::remove(dir / "t.db");
      enginetest::MakeSqliteFile(dir / "t.db", "pragma user_version = 1;");
    } else if (auto name = fdtest::Env(c.target)) {
      text = enginetest::DsnText(*name);
    } else {
      if (fdtest::InCi()) ADD_FAILURE() << c.target << " missing";
      continue;
    }
    Connection target(OpenDatabase(text.c_str()));
    ASSERT_GE(target.get(), 0);
    const std::string table = enginetest::Unique("vorx_nodate");
    ExecuteDirect(target, "drop table if exists " + table);
    Exec(target, "create table " + table + " (id integer, stamp " + c.type + ")");
    // Each case opens the log under the same name, and cases that take text expect it to be empty
    // afterwards, so lines from an earlier case must not remain in it.
    const auto log = dir / "nodate.log";
    ASSERT_EQ(OpenLogFile(log.c_str()), 0);
    ASSERT_EQ(SetLogHead("bad row: "), 0);
    ASSERT_EQ(SetLogFields("id"), 0);
    int32_t ok = 0, bad = 0;
    EXPECT_EQ(TransferData("insert into " + table + " (id, stamp) values (?, ?)", target,
                           "select id, stamp from s order by id", source, &ok, &bad),
              7)
        << enginetest::DriverError(target);
    CloseLogFile();
    const std::string logText = fdtest::ReadFile(log);
    const auto rows = Rows(target, "select id, stamp from " + table + " order by id");
    // However the target writes a date, it reads back in the engine's form.
    const bool stampColumn = std::string(c.type) != "varchar(40)";
    const std::string first = stampColumn ? "1|2001/05/17 08:30:00" : "1|2001-05-17 08:30:00";
    const std::string fourth = stampColumn ? "4|2001/05/17 08:30:00.250" : "4|2001-05-17T08:30:00.250";
    // Another date form arrives in ISO form.
    const std::string seventh = stampColumn ? "7|2001/05/17 08:30:02" : "7|2001-05-17 08:30:02";
    if (c.takesText) {
      EXPECT_EQ(ok, 7);
      EXPECT_EQ(bad, 0);
      EXPECT_EQ(rows.size(), 7u);
      // EXPECT_EQ does not stop the test, so the size is checked again before the rows are
      // indexed.
      if (rows.size() == 7u) {
        EXPECT_EQ(rows[0], first);
        EXPECT_EQ(rows[1], "2|not a date");
        EXPECT_EQ(rows[2], "3|<null>");
        EXPECT_EQ(rows[3], fourth);
        EXPECT_EQ(rows[4], "5|");
        EXPECT_EQ(rows[6], seventh);
      }
      EXPECT_EQ(logText, "");
    } else {
      // Rows 2 and 5 are refused and the other five arrive, the NULL of row 3 among them. The bad
      // rows must be absent from the target, not present with a NULL date.
      EXPECT_EQ(ok, 5);
      EXPECT_EQ(bad, 2);
      EXPECT_EQ(rows, (std::vector<std::string>{first, "3|<null>", fourth, "6|2001/05/17 08:30:01", seventh}));
      // The usual line per bad row, and one saying which value was no date.
      EXPECT_NE(logText.find("bad row: 2\n"), std::string::npos) << logText;
      EXPECT_NE(logText.find("bad row: 5\n"), std::string::npos) << logText;
      // The row number in this line is the position in the select. It equals the id here because
      // the ids run from 1 to 7 and the select is ordered by them.
      EXPECT_NE(logText.find("Row 2: the value of stamp, \"not a date\", is no date"), std::string::npos) << logText;
      EXPECT_NE(logText.find("Row 5: the value of stamp, \"\", is no date"), std::string::npos) << logText;
    }
    ExecuteDirect(target, "drop table " + table);
  }
}

}  // namespace
