#include "fdk/foundation/dsn_class.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "fdtest/fixtures.h"

namespace {

using fdtest::ScopedEnv;

// A user and a system odbc.ini and an odbcinst.ini with one data source per
// driver kind, pointed at through unixODBC's environment variables.
class DsnClassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fdtest::WriteFile(odbc / "odbcinst.ini",
                      "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                      "[MDBTools]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\n"
                      "[PostgreSQL ANSI]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so\n"
                      "[MariaDB Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so\n"
                      "[FreeTDS]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n"
                      "[Shop Server]\nDriver=/opt/vendor/lib/libtdsodbc.so.0\n");
    // 300 characters: the first 256 end in two blanks, which are trimmed.
    std::string longServer = std::string(254, 's') + "  " + std::string(44, 't');
    fdtest::WriteFile(odbc / "odbc.ini",
                      "[SysSqlite]\nDriver=SQLite3\nDBQ=/srv/data/ledger.sqlite3\n"
                      "[SysMdb]\nDriver=MDBTools\nDatabase=/srv/data/Old.MDB\n"
                      "[SysPg]\nDriver=PostgreSQL ANSI\nServername=127.0.0.1\nDatabase=fd\n"
                      "[SysMaria]\nDriver=MariaDB Unicode\nServer=127.0.0.1\n"
                      "[SysTds]\nDriver=FreeTDS\nServer=" +
                          longServer +
                          "\n"
                          "[SysTdsNamed]\nDriver=Shop Server\nServername=mssql-main\n"
                          "[JetMdb]\nDriver=/win/system32/ODBCJT32.DLL\nDBQ=C:\\Data\\Shop.MDB\n"
                          "[JetText]\nDriver=/win/odbcjt32.dll\nDefaultDir=/feeds\nFIL=text;\n"
                          "[JetDbase]\nDriver=/win/odbcjt32.dll\nDefaultDir=/feeds\nFIL=dBase IV;\n"
                          "[JetExcel]\nDriver=/win/odbcjt32.dll\nDBQ=/book.xls\nFIL=excel 8.0;\n"
                          "[JetNoPath]\nDriver=/win/odbcjt32.dll\nFIL=text;\n"
                          "[BothNames]\nDriver=/x/sqlsrv32-db2.so\nServer=both\n"
                          "[SqlSrvNoServer]\nDriver=/x/sqlsrv32.dll\n"
                          "[Msorcl]\nDriver=/x/MSORCL32.DLL\nConnectString=orcl.world\nServerName=no\n"
                          "[Sqora]\nDriver=/x/SQORA32.DLL\nServerName=ora1\n"
                          "[Db2]\nDriver=/opt/ibm/lib/libdb2o.so\nConnectString=SAMPLE\n"
                          "[Unknown]\nDriver=/opt/acme/libacmeodbc.so\nServer=acme\n");
    fdtest::WriteFile(odbc / "user.ini", "[UserSqlite]\nDriver=SQLite3\nDatabase=/home/u/shop.db\n");
    sys = std::make_unique<ScopedEnv>("ODBCSYSINI", odbc.path().string());
    inst = std::make_unique<ScopedEnv>("ODBCINSTINI", "odbcinst.ini");
    user = std::make_unique<ScopedEnv>("ODBCINI", (odbc / "user.ini").string());
  }
  fdtest::ScratchDir odbc;
  std::unique_ptr<ScopedEnv> sys, inst, user;
};

TEST_F(DsnClassTest, ClassifiesEachDriverKind) {
  struct Case {
    const char* dsn;
    const char* callerPath;
    int dsnClass;
    std::string path;
  } cases[] = {
      // File databases where the Access driver stands, whatever the extension.
      {"UserSqlite", "", fdk::kDsnAccess, "/home/u/shop.db"},
      {"SysSqlite", "", fdk::kDsnAccess, "/srv/data/ledger.sqlite3"},
      {"SysMdb", "", fdk::kDsnAccess, "/srv/data/Old.MDB"},
      // Servers of no named kind.
      {"SysPg", "keep", fdk::kDsnOtherOdbc, ""},
      {"SysMaria", "keep", fdk::kDsnOtherOdbc, ""},
      // FreeTDS where SQL Server stands; a value is cut to 256 characters, then trimmed.
      {"SysTds", "", fdk::kDsnSqlServer, std::string(254, 's')},
      {"SysTdsNamed", "", fdk::kDsnSqlServer, "mssql-main"},  // found through odbcinst.ini
      // The Jet rules.
      {"JetMdb", "", fdk::kDsnAccess, "C:\\Data\\Shop.MDB"},
      {"JetText", "", fdk::kDsnJetFile, "/feeds/*.txt"},
      {"JetDbase", "", fdk::kDsnJetFile, "/feeds/*.dbf"},
      {"JetExcel", "", fdk::kDsnJetFile, "/book.xls"},
      {"JetNoPath", "", fdk::kDsnJetFile, "/*.txt"},
      {"JetNoPath", "/given", fdk::kDsnJetFile, "/given/*.txt"},
      // The earlier row wins; a value that cannot be read leaves the path.
      {"BothNames", "", fdk::kDsnSqlServer, "both"},
      {"SqlSrvNoServer", "keep", fdk::kDsnSqlServer, "keep"},
      {"Msorcl", "", fdk::kDsnOracle, "orcl.world"},
      {"Sqora", "", fdk::kDsnOracle, "ora1"},
      {"Db2", "", fdk::kDsnDb2, "SAMPLE"},
      {"Unknown", "keep", fdk::kDsnOtherOdbc, ""},
      {"NoSuchDsn", "keep", fdk::kDsnNotFound, "keep"},
  };
  for (const Case& c : cases) {
    std::string path = c.callerPath;
    EXPECT_EQ(fdk::ClassifyDsn(c.dsn, path), c.dsnClass) << c.dsn;
    EXPECT_EQ(path, c.path) << c.dsn;
  }
}

// The files are found anew on every call (unixODBC itself keeps an answer
// for 20 seconds, so the late data source has a name not asked before).
TEST_F(DsnClassTest, SeesDataSourcesAddedWhileRunning) {
  std::string path;
  EXPECT_EQ(fdk::ClassifyDsn("UserSqlite", path), fdk::kDsnAccess);
  fdtest::ScratchDir other;
  fdtest::WriteFile(other / "odbc.ini", "[LateDsn]\nDriver=MDBTools\nDatabase=/late.mdb\n");
  ScopedEnv moved("ODBCINI", (other / "odbc.ini").string());
  EXPECT_EQ(fdk::ClassifyDsn("LateDsn", path), fdk::kDsnAccess);
  EXPECT_EQ(path, "/late.mdb");
}

}  // namespace
