// The server on real SQLite files and the Access fixtures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ado/field.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/database.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "nimbrel/access_server.h"
#include "vb/variant.h"

namespace nimbrel {
namespace {

using fdtest::ErrorOf;

// A user-function database with one function of each kind and a table.
std::string MakeUserFunDb(const fdtest::ScratchDir& dir) {
  // Returns only the path: the connection used to fill the file is local and is gone before a
  // server opens it.
  const std::string path = (dir / "UserFun.mdb").string();
  appdb::OpenOptions options;
  options.create = true;
  auto db = appdb::Database::Open(path, options);
  db->ExecuteSqlite(
      "CREATE TABLE USER_FUNCTION (FUNCTION_NAME VARCHAR(64) NOT NULL PRIMARY KEY COLLATE NOCASE, PARAMETERS "
      "VARCHAR(255), RESULT_KIND VARCHAR(10) NOT NULL, BODY TEXT NOT NULL, DESCRIPTION VARCHAR(255))");
  // The kinds are written in three different cases on purpose of the data: KindOfText lowers them,
  // so 'Boolean' and 'INTEGER' are accepted like 'text'.
  db->ExecuteSqlite(
      "INSERT INTO USER_FUNCTION VALUES ('Label', 's', 'text', 'IIf(Len(s) > 3, \"long\", \"\")', NULL), "
      "('Positive', 'n', 'Boolean', 'n > 0', NULL), ('Twice', 'n', 'INTEGER', 'n * 2', NULL)");
  db->ExecuteSqlite("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), N INTEGER)");
  // The second row brings a Null name and a negative number, which the functions must handle in
  // ReadTypesFieldsAndCopiesValues.
  db->ExecuteSqlite("INSERT INTO T VALUES (1, 'abcd', 5), (2, NULL, -1)");
  return path;
}

// Launches before opening, since OpenDB fails without the application. The path is taken by value,
// so a caller can pass a temporary.
std::shared_ptr<_AccessServer> Opened(std::string path) {
  auto server = CreateAccessServer();
  server->LoadApp();
  server->OpenDB(path);
  return server;
}

TEST(Server, ReadRefusesWithoutApplicationOrDatabase) {
  auto server = CreateAccessServer();
  std::string query = "SELECT 1";
  // The checks follow the server's states: not launched gives 32766 for Read and 91 for OpenDB,
  // launched without a database gives 32765.
  fdk::Error e = ErrorOf([&] { server->Read(query); });
  EXPECT_EQ(e.number(), 32766);
  EXPECT_EQ(e.source(), "Nimbrel");
  EXPECT_EQ(e.description(), "Nimbrel is not launched.");
  std::string path = "/nowhere.mdb";
  EXPECT_EQ(ErrorOf([&] { server->OpenDB(path); }).number(), 91);
  server->LoadApp();
  e = ErrorOf([&] { server->Read(query); });
  EXPECT_EQ(e.number(), 32765);
  EXPECT_EQ(e.description(), "Database not opened.");
  EXPECT_EQ(ErrorOf([] { CreateObject("{00000000-0000-0000-0000-000000000000}"); }).number(), 429);
}

TEST(Server, ReadTypesFieldsAndCopiesValues) {
  fdtest::ScratchDir dir;
  auto server = Opened(MakeUserFunDb(dir));
  // SelectItemTypes reads these items as FromValues, FromValues, Text, Boolean, Long, Boolean,
  // FromValues. The star in N * 1.5 has an operand before it, so it is no wildcard, and the alias
  // HALF is dropped first.
  std::string query = "SELECT ID, NAME, Label(NAME), Positive(N), Twice(N), N > 0, N * 1.5 AS HALF FROM T ORDER BY ID";
  auto rs = server->Read(query);
  ASSERT_EQ(rs->Fields().Count(), 7);
  EXPECT_EQ(rs->CursorLocation(), ado::adUseClient);
  // Refers to the variable rs, not to one recordset, so it also serves the second query at the end
  // of the test.
  auto field = [&](int i) -> ado::Field& { return rs->Fields(vb::Variant(i)); };
  EXPECT_EQ(field(0).Type(), ado::adInteger);
  // ID is declared NOT NULL and NAME is not, and the nullable bit must tell them apart.
  EXPECT_EQ(field(0).Attributes() & ado::adFldIsNullable, 0);
  EXPECT_EQ(field(1).Type(), ado::adVarChar);
  EXPECT_EQ(field(1).DefinedSize(), 20);
  EXPECT_NE(field(1).Attributes() & ado::adFldIsNullable, 0);
  EXPECT_EQ(field(2).Type(), ado::adVarChar);
  EXPECT_EQ(field(2).DefinedSize(), 255);  // a function's text has no width
  EXPECT_EQ(field(3).Type(), ado::adBoolean);
  EXPECT_EQ(field(4).Type(), ado::adInteger);
  EXPECT_EQ(field(5).Type(), ado::adBoolean);  // a comparison
  EXPECT_EQ(field(6).Type(), ado::adDouble);
  ASSERT_EQ(rs->RecordCount(), 2);
  // Row one is 'abcd' and 5: the length 4 is above 3, 5 is positive and twice 5 is 10.
  EXPECT_EQ(vb::CStr(field(2).Value()), "long");
  EXPECT_TRUE(vb::CBool(field(3).Value()));
  EXPECT_EQ(vb::CLng(field(4).Value()), 10);
  rs->MoveNext();
  EXPECT_TRUE(field(1).Value().isNull());
  EXPECT_EQ(vb::CStr(field(2).Value()), "");  // Len(Null) > 3 is not true
  EXPECT_FALSE(vb::CBool(field(3).Value()));
  EXPECT_EQ(vb::CLng(field(4).Value()), -2);
  std::string nulls = "SELECT Twice(NULL), Label(NULL) & 'x'";
  rs = server->Read(nulls);
  EXPECT_TRUE(field(0).Value().isNull());  // Null stays Null through a function
}

TEST(Server, ReadWithoutRowsAndOpenTwice) {
  fdtest::ScratchDir dir;
  const std::string first = MakeUserFunDb(dir);
  auto server = Opened(first);
  // No row matches, so the two fields must be there without any value to take a type from.
  std::string query = "SELECT ID, NAME FROM T WHERE ID > 100";
  auto rs = server->Read(query);
  EXPECT_EQ(rs->State(), ado::adStateOpen);
  EXPECT_EQ(rs->Fields().Count(), 2);
  EXPECT_TRUE(rs->Eof());
  // The second database replaces the first, functions and all.
  std::string second = (dir / "other.mdb").string();
  {
    appdb::OpenOptions options;
    options.create = true;
    appdb::Database::Open(second, options)->ExecuteSqlite("CREATE TABLE U (X INTEGER)");
  }
  server->OpenDB(second);
  // The second file has no USER_FUNCTION table, so Register finds nothing to add and Twice must be
  // unknown.
  std::string byFunction = "SELECT Twice(1)";
  EXPECT_NE(ErrorOf([&] { server->Read(byFunction); }).number(), 0);
  std::string other = "SELECT X FROM U";
  EXPECT_EQ(server->Read(other)->Fields().Count(), 1);
  // Closing and unloading go back through the states one at a time, first to 32765 and then to
  // 32766.
  server->CloseDB();
  EXPECT_EQ(ErrorOf([&] { server->Read(other); }).number(), 32765);
  server->UnloadApp();
  EXPECT_EQ(ErrorOf([&] { server->Read(other); }).number(), 32766);
}

TEST(Server, ReadNeverWrites) {
  fdtest::ScratchDir dir;
  auto server = Opened(MakeUserFunDb(dir));
  // Three ways to write: a plain DELETE, a select that makes a table, and a second statement
  // behind a harmless select.
  for (std::string statement : {"DELETE FROM T", "SELECT * INTO T2 FROM T", "SELECT ID FROM T; DELETE FROM T"})
    EXPECT_NE(ErrorOf([&] { server->Read(statement); }).number(), 0) << statement;
  // Both rows of T must still be there after the refused statements.
  std::string count = "SELECT COUNT(*) FROM T";
  EXPECT_EQ(vb::CLng(server->Read(count)->Fields(vb::Variant(0)).Value()), 2);
}

TEST(DaoTypes, MapToAdoTypes) {
  // Pairs of DAO and ADO numbers. Several DAO types share one ADO type, as 1 and 2 both give 11,
  // so the mapping cannot be turned round.
  const std::pair<int, int> table[] = {{1, 11},   {2, 11},   {3, 3},    {4, 3},    {5, 6},    {6, 4},    {7, 5},
                                       {8, 133},  {9, 128},  {10, 200}, {11, 205}, {12, 205}, {15, 72},  {16, 20},
                                       {17, 204}, {18, 129}, {19, 131}, {20, 14},  {21, 5},   {22, 134}, {23, 135}};
  for (auto [dao, ado] : table) EXPECT_EQ(DaoToAdoType(dao), ado) << dao;
  // 13 has no entry in the table above and must raise an error instead of giving some default
  // type.
  fdk::Error e = ErrorOf([] { DaoToAdoType(13); });
  EXPECT_EQ(e.number(), 32764);
  EXPECT_EQ(e.description(), "Unknown data type.");
  EXPECT_EQ(e.source(), "Nimbrel");
}

}  // namespace
}  // namespace nimbrel
