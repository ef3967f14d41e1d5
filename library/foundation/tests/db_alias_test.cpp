/*
 * Checks how a DbAlias turns its database text, DSN and credentials into a kind, a channel number
 * and connection texts, and when it opens its connections. The table-driven groups need no server:
 * they feed literal rows to a fresh alias or to the static helpers. The DSN group writes its own
 * odbc.ini and sets ODBCINI to it before an alias looks a source up. The server group takes its
 * data sources from environment variables and installs a recording notifier, so that messages to
 * the user can be counted. The dBase test accepts either outcome of the open, since that depends
 * on the machine.
 */
#include "fdk/foundation/db_alias.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "fdk/foundation/db_vorx.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/notifier.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"

namespace {

using fdk::DbAlias;

using fdtest::ErrorOf;
using fdtest::ScopedEnv;

TEST(DbAliasKinds, DatabaseTextGivesFileKinds) {
  struct Case {
    const char* database;
    const char* dbType;
    const char* stored;
  } cases[] = {
      {"/data/page.html", "HTML", "/data/page.html"},
      {"/data/page.HTM", "HTML", "/data/page.HTM"},
      {"/feeds/*.txt", "Text", "/feeds"},
      {"C:\\feeds\\*.txt", "Text", "C:\\feeds"},
      {"/feeds/*.txt;fixed", "Text;FMT=Fixed", "/feeds"},
      {"/books/sales.xls", "Excel 5.0", "/books/sales.xls"},
      {"/data/Shop.MDB", "Access", "/data/Shop.MDB"},
      // Only the file name counts: the program folder itself lies under ".local".
      {"/home/u/.local/share/ferrydesk/FDK.mdb", "Access", "/home/u/.local/share/ferrydesk/FDK.mdb"},
      {"/home/u/.local/share/notes", "", "/home/u/.local/share/notes"},
      // SQLite files stand where Access files stand; a "*.db" mask is a Paradox folder.
      {"/data/ledger.sqlite", "Access", "/data/ledger.sqlite"},
      {"/data/ledger.sqlite3", "Access", "/data/ledger.sqlite3"},
      {"/data/ledger.db", "Access", "/data/ledger.db"},
      {"/paradox/*.db", "", "/paradox/*.db"},
      {"/dbase/*.dbf", "dBase 5.0", "/dbase"},
      {"/data/plain", "", "/data/plain"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    DbAlias alias;
    alias.SetDatabase(c.database);
    EXPECT_EQ(alias.DbType(), c.dbType) << c.database;
    EXPECT_EQ(alias.database(), c.stored) << c.database;
  }
}

TEST(DbAliasKinds, MaskInOtherLetterCaseIsAnInvalidArgument) {
  for (const char* database : {"/feeds/*.TXT", "/dbase/*.DBF", "/feeds/a.txt"}) {
    DbAlias alias;
    EXPECT_EQ(ErrorOf([&] { alias.SetDatabase(database); }).number(), fdk::kRuntimeInvalidCall) << database;
    // The text and the kind were stored before the check.
    EXPECT_EQ(alias.database(), database);
    EXPECT_FALSE(alias.DbType().empty());
  }
}

// Matching is case-sensitive, so "access" falls through to "ODBC", which is also the answer for an
// unknown or empty name. "MY ORACLE" shows that the Oracle match need not be at the start. "JET"
// counts as an ODBC kind while the file kind "Access" does not.
TEST(DbAliasKinds, NamesOfDbmsAndOdbcKinds) {
  struct Case {
    const char* dbms;
    const char* dbType;
  } cases[] = {
      {"ACCESS", "JET"},  {"access", "ODBC"},   {"MICROSOFT SQL SERVER", "SQL"}, {"Microsoft SQL Server", "ODBC"},
      {"ORACLE8", "ORA"}, {"MY ORACLE", "ORA"}, {"DB2/LINUXX8664", "DB2"},       {"PostgreSQL", "ODBC"},
      {"", "ODBC"},
  };
  for (const Case& c : cases) EXPECT_EQ(DbAlias::DBMSToDbType(c.dbms), c.dbType) << c.dbms;
  for (const char* kind : {"JET", "SQL", "ORA", "DB2", "ODBC"}) EXPECT_TRUE(DbAlias::IsOdbcDbType(kind));
  for (const char* kind : {"jet", "Access", "Text", ""}) EXPECT_FALSE(DbAlias::IsOdbcDbType(kind));
}

// A DSN takes precedence: with "Shop" given, "/x.mdb" appears in neither text. Empty credentials
// leave out their part altogether. Without a DSN, the Access kinds yield a text and the user name
// is dropped; a bare folder or a Paradox mask yields two empty texts.
TEST(DbAliasKinds, ConnectionTexts) {
  struct Case {
    const char *dsn, *database, *uid, *pwd, *ado, *engine;
  } cases[] = {
      {"Shop", "", "", "", "Provider=MSDASQL.1;Data Source=Shop", "DSN=Shop"},
      {"Shop", "", "", "pw", "Provider=MSDASQL.1;Data Source=Shop;PWD=pw", "DSN=Shop;PWD=pw"},
      {"Shop", "/x.mdb", "me", "pw", "Provider=MSDASQL.1;Data Source=Shop;UID=me;PWD=pw", "DSN=Shop;UID=me;PWD=pw"},
      {"", "/data/SHOP.MDB", "me", "", "Driver={Microsoft Access Driver (*.mdb)};DBQ=/data/SHOP.MDB", "/data/SHOP.MDB"},
      {"", "/data/ledger.sqlite", "", "", "Driver={Microsoft Access Driver (*.mdb)};DBQ=/data/ledger.sqlite",
       "/data/ledger.sqlite"},
      {"", "/feeds", "", "", "", ""},
      {"", "/paradox/*.db", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DbAlias::AdoConnectionText(c.dsn, c.database, c.uid, c.pwd), c.ado) << c.database;
    EXPECT_EQ(DbAlias::EngineConnectionText(c.dsn, c.database, c.uid, c.pwd), c.engine) << c.database;
  }
}

// Data sources of each class in the user's odbc.ini (the system's driver
// registrations stay as they are).
class DbAliasDsnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sections name their driver in two ways, by registered name and by library path, so both
    // ways of recognising a kind are covered. There is no section for AliasMissing.
    fdtest::WriteFile(odbc / "user.ini",
                      "[AliasSqlite]\nDriver=SQLite3\nDatabase=/d/a.db\n"
                      "[AliasPg]\nDriver=PostgreSQL ANSI\n"
                      "[AliasTds]\nDriver=/usr/lib/libtdsodbc.so\nServer=mssql\n"
                      "[AliasJetText]\nDriver=/win/odbcjt32.dll\nDefaultDir=/feeds\nFIL=text;\n");
    userIni = std::make_unique<ScopedEnv>("ODBCINI", (odbc / "user.ini").string());
  }
  // Members are destroyed in reverse order, so userIni goes before the folder its path points
  // into. Keep this order.
  fdtest::ScratchDir odbc;
  std::unique_ptr<ScopedEnv> userIni;
};

// Access files and JET sources use channel 2, the other file kinds 3, and the SQL and ODBC sources
// here 4. An alias with no kind gets 3 or 0: a missing DSN gives 3, an alias with neither text
// gives 0.
TEST_F(DbAliasDsnTest, DsnKindsAndChannelTypes) {
  struct Case {
    const char* database;
    const char* dsn;
    const char* dbType;
    int32_t channel;
    const char* property;
  } cases[] = {
      {"/feeds/*.txt", "", "Text", 3, "THROUGH_JET"},
      {"/data/a.mdb", "", "Access", 2, "IS_JET"},
      {"/dbase/*.dbf", "", "dBase 5.0", 3, "THROUGH_JET"},
      {"/data/page.html", "", "HTML", 3, "THROUGH_JET"},
      {"/books/b.xls", "", "Excel 5.0", 3, "THROUGH_JET"},
      {"", " AliasTds ", "SQL", 4, "IS_NON_MS_ODBC"},
      {"", "AliasSqlite", "JET", 2, "IS_JET"},
      {"", "AliasPg", "ODBC", 4, "IS_NON_MS_ODBC"},
      // An ODBC kind of the DSN overrides the file kind of the database text.
      {"/data/page.html", "AliasPg", "ODBC", 4, "IS_NON_MS_ODBC"},
      // No kind: the channel comes from the fields as they stand.
      {"/data/plain", "", "", 3, "THROUGH_JET"},
      {"", "AliasJetText", "", 0, ""},
      {"", "AliasMissing", "", 3, "THROUGH_JET"},
      {"", "", "", 0, ""},
  };
  for (const Case& c : cases) {
    DbAlias alias;
    alias.SetName("a");
    alias.SetDatabase(c.database);
    // Set after the database text, so the AliasPg row proves that the DSN replaces the "HTML" kind
    // already found.
    alias.SetDSN(c.dsn);
    std::string label = std::string(c.database) + "|" + c.dsn;
    EXPECT_EQ(alias.DbType(), c.dbType) << label;
    EXPECT_EQ(alias.ChannelType(), c.channel) << label;
    EXPECT_EQ(alias.GetDbProperty("FDK_CHANNEL_TYPE"), c.property) << label;
    // The kind alone does not decide this: AliasSqlite has the ODBC kind "JET" but channel 2, so
    // it is no engine alias.
    EXPECT_EQ(alias.IsEngineAlias(), c.channel == 4) << label;
  }
  DbAlias trimmed;
  trimmed.SetDSN("  AliasPg  ");
  EXPECT_EQ(trimmed.DSN(), "AliasPg");
}

// A file-kind alias opens nothing: the connection object exists closed, and
// properties read as empty texts.
TEST(DbAliasConnections, FileKindKeepsAClosedConnection) {
  DbAlias alias;
  alias.SetDatabase("/feeds/*.txt");
  EXPECT_FALSE(alias.IsOpened());
  alias.OpenConnection();
  // IsOpened tells whether the connection object exists, not whether it is connected; the next
  // check finds its state closed.
  EXPECT_TRUE(alias.IsOpened());
  EXPECT_EQ(alias.GetConnection()->State(), ado::adStateClosed);
  EXPECT_EQ(alias.GetDbProperty("DBMS Name"), "");
  EXPECT_EQ(alias.DbType(), "Text");
}

class DbAliasServerTest : public ::testing::Test {
 protected:
  std::shared_ptr<fdk::RecordingNotifier> notes = std::make_shared<fdk::RecordingNotifier>();
  // Declared after notes because its initialiser uses that pointer.
  fdk::ScopedNotifier scoped{notes};
};

TEST_F(DbAliasServerTest, OpensAnOdbcAliasOnFirstUse) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  FD_REQUIRE_ENV(password, "FD_TEST_DB_PASSWORD");
  DbAlias alias;
  alias.SetName("pg");
  alias.SetDSN(dsn);
  alias.SetUid(user);
  alias.SetPwd(password);
  EXPECT_EQ(alias.DbType(), "ODBC");
  // No OpenConnection call comes first: GetConnection opens on demand.
  std::shared_ptr<ado::Connection> connection = alias.GetConnection();
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->State(), ado::adStateOpen);
  EXPECT_EQ(alias.DbmsName(), "POSTGRESQL");  // the ADO name, upper-cased
  EXPECT_EQ(alias.GetDbProperty("DBMS Name"), "PostgreSQL");
  EXPECT_EQ(alias.GetDbProperty("Data Source Name"), dsn);
  EXPECT_EQ(alias.GetDbProperty("No Such Property"), "");
  // DATABASE_NAME of an engine alias comes from the engine connection.
  EXPECT_EQ(alias.GetDbProperty("DATABASE_NAME"), "fdtest");
  EXPECT_TRUE(alias.EngineConnection()->IsConnected());
  EXPECT_EQ(alias.DbmsName(), "POSTGRESQL");  // the first name read stays
  alias.CloseEngineConnection();
  alias.CloseConnection();
  EXPECT_FALSE(alias.IsOpened());
  EXPECT_TRUE(notes->messages().empty());
}

TEST_F(DbAliasServerTest, EngineFirstKeepsTheEnginesSpelling) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_SQLITE_DSN");
  DbAlias alias;
  alias.SetDSN(dsn);
  EXPECT_EQ(alias.DbType(), "JET");
  ASSERT_TRUE(alias.EngineConnection()->IsConnected());
  // Read while just the engine is connected, so the later ADO open has a name it could wrongly
  // replace.
  std::string engineName = alias.DbmsName();
  EXPECT_FALSE(engineName.empty());
  alias.OpenConnection();
  EXPECT_EQ(alias.DbmsName(), engineName);
  alias.CloseEngineConnection();
  alias.CloseConnection();
}

TEST_F(DbAliasServerTest, FailingConnectionNotifiesAndRaisesTheSameError) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
  FD_REQUIRE_ENV(user, "FD_TEST_DB_USER");
  DbAlias alias;
  alias.SetDSN(dsn);
  alias.SetUid(user);
  alias.SetPwd("wrong password");
  fdk::Error error = ErrorOf([&] { alias.GetConnection(); });
  EXPECT_NE(error.number(), 0);
  // A fatal assertion, because the lines below index the first message.
  ASSERT_EQ(notes->messages().size(), 1u);
  EXPECT_EQ(notes->messages()[0].text, "Cannot open database\r\n" + error.description());
  EXPECT_EQ(notes->messages()[0].caption, "");
  EXPECT_FALSE(alias.IsOpened());  // dropped, so the next use tries again
  // The engine connection fails without a message box.
  EXPECT_EQ(ErrorOf([&] { alias.EngineConnection(); }).number(), fdk::LibErrorNumber(fdk::liberr::kEngine));
  EXPECT_EQ(notes->messages().size(), 1u);
}

}  // namespace

namespace {

// A dBase alias gets its second connection once, on the first question that
// needs it.
TEST(DbAliasConnections, DbaseFolderGetsOneDbaseConnection) {
  fdtest::ScratchDir folder;
  DbAlias alias;
  alias.SetDatabase(folder.path().string() + "/*.dbf");
  EXPECT_EQ(alias.DbType(), "dBase 5.0");
  EXPECT_EQ(alias.database(), folder.path().string());
  // One attempt: a failing open reaches the caller, and the object it made
  // stays, unopened, for every later call.
  std::shared_ptr<ado::Connection> first;
  bool opened = true;
  try {
    first = alias.DbaseConnection();
  } catch (const fdk::Error&) {
    opened = false;
  }
  // Stands outside the try block: after a failed open, this call must hand back the kept object
  // without raising again.
  std::shared_ptr<ado::Connection> again = alias.DbaseConnection();
  ASSERT_TRUE(again);
  if (opened) {
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->State(), ado::adStateOpen);
    EXPECT_FALSE(alias.DbmsName().empty());
  } else {
    EXPECT_EQ(again->State(), ado::adStateClosed);
    // With the dBase connection closed there is no source for the name, so it reads as empty
    // instead of raising.
    EXPECT_EQ(alias.DbmsName(), "");
  }
  // Any other alias kind has none, and asks only once.
  DbAlias text;
  text.SetDatabase(folder.path().string() + "/*.txt");
  EXPECT_EQ(text.DbaseConnection(), nullptr);
  EXPECT_EQ(text.DbmsName(), "");
}

}  // namespace
