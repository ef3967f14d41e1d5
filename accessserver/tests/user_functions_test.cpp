// Loading user functions: a bad row fails when called, with its reason,
// and never stops a good one.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ado/field.h"
#include "ado/recordset.h"
#include "appdb/database.h"
#include "fdtest/errors.h"
#include "fdtest/fixtures.h"
#include "nimbrel/access_server.h"
#include "vb/variant.h"

namespace nimbrel {
namespace {

using fdtest::ErrorOf;
using ::testing::HasSubstr;

// One USER_FUNCTION row and the failure it must give: the first four fields are stored as they
// stand, the last two drive the check.
struct BadRow {
  const char* name;
  const char* parameters;
  const char* kind;
  const char* body;
  const char* call;    // a call that must fail
  const char* reason;  // what its error says
};

// Good and bad rows are stored together before the server opens the file, so one load meets them
// all. Each error must hold both the reason and the function's name, so a failure for some other
// cause does not pass.
TEST(UserFunctions, BadRowsFailWhenCalledWhileGoodOnesWork) {
  // CycleA and CycleB call each other, so a call to either must report the cycle. TwoX has names
  // that differ only in case and is called with two arguments, so the argument count is not what
  // fails.
  const BadRow rows[] = {
      {"Sub", "x", "integer", "(SELECT 1)", "Sub(1)", "refused"},
      {"Semi", "x", "integer", "x; DELETE FROM T", "Semi(1)", "refused"},
      {"Unknown", "x", "integer", "x + y", "Unknown(1)", "no such column"},
      {"Ext", "x", "text", "load_extension('/tmp/evil.so')", "Ext(1)", "refused"},
      {"TableRead", "x", "integer", "DCount('*', 'T')", "TableRead(1)", "cannot be used"},
      {"CycleA", "x", "integer", "CycleB(x)", "CycleA(1)", "cycle"},
      {"CycleB", "x", "integer", "CycleA(x) + 1", "CycleB(1)", "cycle"},
      {"BadKind", "x", "double", "x", "BadKind(1)", "result kind"},
      {"TwoX", "x, X", "integer", "x", "TwoX(1, 2)", "named twice"},
  };
  fdtest::ScratchDir dir;
  std::string path = (dir / "UserFun.mdb").string();
  {
    appdb::OpenOptions options;
    options.create = true;
    auto db = appdb::Database::Open(path, options);
    db->ExecuteSqlite(fdtest::ReadFile(FD_USERFUN_DDL));
    db->ExecuteSqlite("INSERT INTO USER_FUNCTION VALUES ('Good', 'a, b', 'integer', 'a + b', NULL)");
    // The body gives 1 while the built-in Len('abcd') gives 4, so the result tells which of the
    // two ran.
    db->ExecuteSqlite("INSERT INTO USER_FUNCTION VALUES ('Len', 's', 'integer', '1', NULL)");
    // T exists, so TableRead cannot fail merely for want of the table.
    db->ExecuteSqlite("CREATE TABLE T (X INTEGER)");
    // The values are bound as parameters, so bodies holding quotes need no escaping.
    for (const BadRow& r : rows)
      db->ExecuteSqlite("INSERT INTO USER_FUNCTION (FUNCTION_NAME, PARAMETERS, RESULT_KIND, BODY) VALUES (?, ?, ?, ?)",
                        {std::string(r.name), std::string(r.parameters), std::string(r.kind), std::string(r.body)});
  }
  auto server = CreateAccessServer();
  server->LoadApp();
  server->OpenDB(path);
  for (const BadRow& r : rows) {
    std::string query = std::string("SELECT ") + r.call;
    fdk::Error e = ErrorOf([&] { server->Read(query); });
    EXPECT_NE(e.number(), 0) << r.name;
    EXPECT_THAT(e.description(), HasSubstr(r.reason)) << r.name;
    EXPECT_THAT(e.description(), HasSubstr(r.name)) << r.name;
  }
  std::string good = "SELECT Good(2, 3), Len('abcd')";
  auto rs = server->Read(good);
  EXPECT_EQ(vb::CLng(rs->Fields(vb::Variant(0)).Value()), 5);
  // Len stays Jet's own: a user function cannot take its name.
  EXPECT_EQ(vb::CLng(rs->Fields(vb::Variant(1)).Value()), 4);
}

// Opening such a file must succeed and plain SQL must still work; only the call to a user function
// fails.
TEST(UserFunctions, FileWithoutTheTableHasNone) {
  fdtest::ScratchDir dir;
  std::string path = (dir / "UserFun.mdb").string();
  {
    appdb::OpenOptions options;
    options.create = true;
    appdb::Database::Open(path, options)->ExecuteSqlite("PRAGMA user_version = 0");
  }
  auto server = CreateAccessServer();
  server->LoadApp();
  server->OpenDB(path);
  std::string plain = "SELECT 1 + 1";
  EXPECT_EQ(vb::CLng(server->Read(plain)->Fields(vb::Variant(0)).Value()), 2);
  std::string call = "SELECT Good(1, 2)";
  EXPECT_NE(ErrorOf([&] { server->Read(call); }).number(), 0);
}

}  // namespace
}  // namespace nimbrel
