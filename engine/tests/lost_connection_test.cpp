// A server that ends the session part-way through a read: the read stops
// with a clear error, never with an early end that looks like the last row.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixtures.h"
#include "vorx.h"

namespace {

const std::string kRows = enginetest::Unique("vorx_lost");

using enginetest::Connection;
using enginetest::Exec;

TEST(LostConnection, ReadStopsWithAClearErrorNotAnEarlyEnd) {
  const auto targets = enginetest::ServerTargets();
  if (targets.empty()) GTEST_SKIP() << "no server data sources";
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    Connection killer(OpenDatabase(target.text.c_str()));
    Connection c(OpenDatabase(target.text.c_str()));
    ASSERT_GE(c.get(), 0);
    ASSERT_GE(killer.get(), 0);
    ExecuteDirect(c, "drop table if exists " + kRows);
    Exec(c, "create table " + kRows + " (id integer primary key, v varchar(20))");
    if (target.name == "mariadb") Exec(c, "set max_recursive_iterations = 20000");
    Exec(c, "insert into " + kRows +
                " (id, v) with recursive g(n) as (select 1 union all select n + 1 from g where n < 20000) "
                "select n, 'value' from g");
    int32_t q = MakeSQL(c, "select id, v from " + kRows + " order by id");
    ASSERT_GE(q, 0) << enginetest::DriverError(c);
    ASSERT_GE(Execute(c, q, -1), 0) << enginetest::DriverError(c, q);
    std::string path(4096, '\0');
    int32_t affected = 0;
    ASSERT_EQ(NextResult(c, q, path.data(), &affected), 1);
    const std::string endSession = enginetest::EndSessionStatement(c, target.name);
    ASSERT_FALSE(endSession.empty());
    int read = 0;
    int32_t rc = 1;
    char value[32];
    while ((rc = NextRecord(c, q)) == 1) {
      ASSERT_EQ(GetFieldByIndex(c, q, 1, value, sizeof(value)), 1);
      ASSERT_EQ(std::stoi(value), ++read);  // each row once, in order
      if (read == 1000) Exec(killer, endSession);
    }
    // A driver that holds the whole result gives every row; one that reads
    // it in pieces stops with the loss. Never an end before the last row.
    if (rc == 0) {
      EXPECT_EQ(read, 20000);
    } else {
      EXPECT_EQ(rc, VORX_SQL_ERROR);
      EXPECT_LT(read, 20000);
      EXPECT_NE(enginetest::DriverError(c, q).find("The connection to the database was lost"), std::string::npos)
          << enginetest::DriverError(c, q);
    }
    // The next statement says the connection is gone.
    EXPECT_EQ(ExecuteDirect(c, "select 1"), VORX_SQL_ERROR);
    EXPECT_NE(enginetest::DriverError(c).find("The connection to the database was lost"), std::string::npos)
        << enginetest::DriverError(c);
    EXPECT_EQ(MakeSQL(c, "select id from " + kRows), VORX_SQL_ERROR);
    Exec(killer, "drop table " + kRows);
  }
}

std::string Property(int32_t c, const char* name) {
  char buffer[16] = {};
  if (GetDbProperty(c, name, buffer, sizeof(buffer) - 1) < 0) return "error";
  return buffer;
}

// A session the server ended: the round-trip question finds it, the
// driver's own flag then says so, and closing it frees its slot even when
// the driver cannot end the session itself.
TEST(LostConnection, TheEndedSessionIsFoundAskedAndClosed) {
  const auto targets = enginetest::ServerTargets();
  if (targets.empty()) GTEST_SKIP() << "no server data sources";
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    Connection killer(OpenDatabase(target.text.c_str()));
    int32_t c = OpenDatabase(target.text.c_str());
    ASSERT_GE(c, 0);
    EXPECT_EQ(Property(c, "CONNECTION_DEAD"), "N");
    EXPECT_EQ(Property(c, "CONNECTION_ALIVE"), "Y");
    const bool pg = target.name == "postgresql";
    const std::string session = enginetest::Scalar(c, pg ? "select pg_backend_pid()" : "select connection_id()");
    Exec(killer, enginetest::EndSessionStatement(c, target.name));
    // The server ends the session after it answered: ask until it is gone.
    const std::string listed = pg ? "select count(*) from pg_stat_activity where pid = " + session
                                  : "select count(*) from information_schema.processlist where id = " + session;
    for (int tries = 0; tries < 1000 && enginetest::Scalar(killer, listed) != "0"; ++tries) {}
    EXPECT_EQ(Property(c, "CONNECTION_ALIVE"), "N");
    EXPECT_EQ(Property(c, "CONNECTION_DEAD"), "Y");
    EXPECT_EQ(CloseDatabase(c), 0);
    // The slot is free: the same number comes back for the next connection.
    Connection again(OpenDatabase(target.text.c_str()));
    EXPECT_EQ(again.get(), c);
    EXPECT_EQ(Property(again, "CONNECTION_ALIVE"), "Y");
  }
}

}  // namespace
