// The handle layer and its diagnostics reader on each driver here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fdtest/fixtures.h"
#include "fdtest/live_handles.h"
#include "fdtest/odbc_targets.h"
#include "odbc/diagnostics.h"
#include "odbc/handle.h"

namespace {

using fdtest::OdbcDb;

// Every test of the executable leaves no connection or statement behind.
const bool kLiveHandlesChecked = fdtest::CheckLiveHandlesAfterEachTest();

class OdbcLayer : public ::testing::TestWithParam<OdbcDb> {
 protected:
  void SetUp() override {
    FD_REQUIRE_ODBC(text, GetParam(), dir_ / "diag.db");
    connectText_ = text;
    env_ = odbc::EnvHandle::Odbc3();
    ASSERT_TRUE(env_);
  }

  // A connection by text; the diagnostics of a failed attempt in `failure`.
  odbc::DbcHandle Connect(const std::string& text, std::vector<odbc::Diagnostic>* failure = nullptr) {
    odbc::DbcHandle dbc;
    EXPECT_TRUE(SQL_SUCCEEDED(dbc.Allocate(env_.env())));
    std::string in = text;
    SQLRETURN rc = SQLDriverConnect(dbc.dbc(), nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS, nullptr, 0,
                                    nullptr, SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) dbc.SetConnected();
    else if (failure) *failure = odbc::Diagnostics(dbc);
    return dbc;
  }

  SQLRETURN Run(const odbc::DbcHandle& dbc, odbc::StmtHandle& stmt, const std::string& sql) {
    EXPECT_TRUE(SQL_SUCCEEDED(stmt.Allocate(dbc)));
    return SQLExecDirect(stmt.stmt(), reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
  }

  fdtest::ScratchDir dir_;
  std::string connectText_;
  odbc::EnvHandle env_;
};

// What each driver says for a duplicate key, as it says it: the SQLite3
// driver gives the general HY000 with SQLite's SQLITE_CONSTRAINT (19),
// psqlODBC the server's state with its own "from the server" number (1),
// MariaDB the standard state with the server's ER_DUP_ENTRY (1062).
TEST_P(OdbcLayer, ConstraintViolationKeepsStateAndNativeCode) {
  struct Expected {
    std::string state;
    int32_t native;
  };
  const Expected expected = GetParam() == OdbcDb::Sqlite ? Expected{"HY000", 19}
                            : GetParam() == OdbcDb::Pg   ? Expected{"23505", 1}
                                                         : Expected{"23000", 1062};
  odbc::DbcHandle dbc = Connect(connectText_);
  ASSERT_TRUE(dbc.connected());
  {
    odbc::StmtHandle drop;
    Run(dbc, drop, "DROP TABLE odbc_diag_keys");
  }
  odbc::StmtHandle create, first, second;
  ASSERT_TRUE(SQL_SUCCEEDED(Run(dbc, create, "CREATE TABLE odbc_diag_keys (id INTEGER PRIMARY KEY, t VARCHAR(10))")))
      << odbc::JoinMessages(odbc::Diagnostics(create), "; ", true);
  ASSERT_TRUE(SQL_SUCCEEDED(Run(dbc, first, "INSERT INTO odbc_diag_keys VALUES (1, 'a')")));
  ASSERT_EQ(Run(dbc, second, "INSERT INTO odbc_diag_keys VALUES (1, 'b')"), SQL_ERROR);
  const std::vector<odbc::Diagnostic> records = odbc::Diagnostics(second);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().state, expected.state) << odbc::JoinMessages(records, "; ", true);
  EXPECT_EQ(records.front().native, expected.native) << odbc::JoinMessages(records, "; ", true);
  EXPECT_FALSE(records.front().message.empty());
  odbc::StmtHandle drop;
  Run(dbc, drop, "DROP TABLE odbc_diag_keys");
}

// A failure whose message quotes a name holding "PWD=...": the servers
// quote the user name of a failed logon; SQLite has no logon and quotes
// the table it cannot find. The reader masks the value, and the message
// still says what failed.
TEST_P(OdbcLayer, MessageQuotingAPasswordIsMaskedAndSaysWhatFailed) {
  const std::string secret = "Wr0ngS3cret";
  std::vector<odbc::Diagnostic> records;
  std::string says;
  if (GetParam() == OdbcDb::Sqlite) {
    odbc::DbcHandle dbc = Connect(connectText_);
    ASSERT_TRUE(dbc.connected());
    odbc::StmtHandle stmt;
    ASSERT_EQ(Run(dbc, stmt, "SELECT * FROM \"probe PWD=" + secret + "\""), SQL_ERROR);
    records = odbc::Diagnostics(stmt);
    says = "no such table";
  } else {
    const std::string text =
        "DSN=" + *fdtest::Env(fdtest::DsnVariableOf(GetParam())) + ";UID={probe PWD=" + secret + "};PWD=" + secret;
    odbc::DbcHandle dbc = Connect(text, &records);
    ASSERT_FALSE(dbc.connected());
    says = GetParam() == OdbcDb::Pg ? "authentication failed" : "Access denied";
  }
  ASSERT_FALSE(records.empty());
  const std::string all = odbc::JoinMessages(records, "; ", true);
  EXPECT_EQ(all.find("S3cret"), std::string::npos) << all;
  EXPECT_NE(all.find(says), std::string::npos) << all;
  EXPECT_NE(all.find("probe PWD=***"), std::string::npos) << all;
}

// Every handle of a connection and its statements, dropped, leaves the
// count where it started, whichever goes first: a connection freed before
// its statements frees them (the SQLite3 driver would refuse to
// disconnect while they are open, and the connection would leak).
TEST_P(OdbcLayer, LiveHandleCountReturnsToItsStart) {
  const int64_t start = odbc::LiveHandles();
  const int64_t startStatements = odbc::LiveHandles(SQL_HANDLE_STMT);
  {
    odbc::EnvHandle env = odbc::EnvHandle::Odbc3();
    std::vector<odbc::StmtHandle> statements(3);
    odbc::DbcHandle dbc = Connect(connectText_);
    ASSERT_TRUE(dbc.connected());
    for (auto& stmt : statements) ASSERT_TRUE(SQL_SUCCEEDED(Run(dbc, stmt, "SELECT 1")));
    EXPECT_EQ(odbc::LiveHandles(SQL_HANDLE_STMT), startStatements + 3);
    EXPECT_EQ(odbc::LiveHandles(), start + 5);
    statements.pop_back();
    EXPECT_EQ(odbc::LiveHandles(SQL_HANDLE_STMT), startStatements + 2);
  }
  EXPECT_EQ(odbc::LiveHandles(), start);
  {
    // A disconnect frees the statements in the driver manager.
    odbc::DbcHandle dbc = Connect(connectText_);
    odbc::StmtHandle stmt;
    ASSERT_TRUE(SQL_SUCCEEDED(Run(dbc, stmt, "SELECT 1")));
    stmt.reset();
    odbc::StmtHandle open;
    ASSERT_TRUE(SQL_SUCCEEDED(open.Allocate(dbc)));
    ASSERT_TRUE(SQL_SUCCEEDED(dbc.Disconnect())) << odbc::JoinMessages(odbc::Diagnostics(dbc), "; ", true);
    EXPECT_FALSE(dbc.connected());
    EXPECT_FALSE(open);
    EXPECT_EQ(odbc::LiveHandles(SQL_HANDLE_STMT), startStatements);
  }
  EXPECT_EQ(odbc::LiveHandles(), start);
}

INSTANTIATE_TEST_SUITE_P(Drivers, OdbcLayer, ::testing::Values(OdbcDb::Sqlite, OdbcDb::Pg, OdbcDb::Maria),
                         [](const auto& info) { return std::string(fdtest::NameOf(info.param)); });

}  // namespace
