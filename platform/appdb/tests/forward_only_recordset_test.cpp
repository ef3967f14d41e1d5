// Forward-only recordsets over the application database and the ODBC
// servers: the rows a static read gives, a cache at a time, and no more
// than the cache held while reading.

#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "appdb_test_util.h"
#include "fdtest/odbc_targets.h"
#include "recordset_rows.h"
#include "vb/error.h"

namespace appdb {
namespace {

using fdtest::OdbcDb;

enum class Target { AppDb, Pg, Maria };

const char* NameOf(Target t) { return t == Target::AppDb ? "AppDb" : t == Target::Pg ? "Pg" : "Maria"; }

using test::RowsOf;

std::shared_ptr<ado::Recordset> OpenForward(const std::string& sql, std::shared_ptr<ado::Connection> con,
                                            int32_t cache) {
  auto rs = ado::Recordset::Create();
  rs->SetCacheSize(cache);
  rs->Open(vb::Variant(sql), std::move(con), ado::adOpenForwardOnly, ado::adLockReadOnly);
  return rs;
}

class ForwardOnly : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    InstallAdoProvider();
    con_ = std::make_shared<ado::Connection>();
    if (GetParam() == Target::AppDb) {
      const std::string file = (dir_.path() / "FDK.mdb").string();
      db_ = Database::Open(file, {.create = true});
      con_->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file);
      return;
    }
    FD_REQUIRE_ODBC(text, GetParam() == Target::Pg ? OdbcDb::Pg : OdbcDb::Maria, dir_.path() / "unused.db");
    con_->Open(text);
  }
  // SQLite text as it stands on the application database (its x'' literals).
  void Run(const std::string& sql) {
    if (db_) db_->ExecuteSqlite(sql);
    else con_->Execute(sql, nullptr, ado::adExecuteNoRecords);
  }
  void Drop(const std::string& table) {
    try {
      Run("DROP TABLE " + table);
    } catch (const fdk::Error&) {}
  }

  fdtest::ScratchDir dir_;
  std::unique_ptr<Database> db_;
  std::shared_ptr<ado::Connection> con_;
};

// Every type each side has, with Nulls, extremes and long texts, read value
// for value and kind for kind as the static recordset reads them, with a
// cache that does not divide the rows evenly.
TEST_P(ForwardOnly, ReadsTheRowsAStaticRecordsetReads) {
  const Target t = GetParam();
  Drop("t_forward_types");
  const char* ddl =
      t == Target::AppDb ? "CREATE TABLE t_forward_types (id INTEGER, small SMALLINT, flag BOOLEAN, amount DOUBLE, "
                           "ratio REAL, money CURRENCY, price NUMERIC(12,2), at DATETIME, name VARCHAR(40), memo "
                           "LONGTEXT, raw BLOB)"
      : t == Target::Pg  ? "CREATE TABLE t_forward_types (id integer, small smallint, flag boolean, amount double "
                           "precision, ratio real, money numeric(19,4), price numeric(12,2), at timestamp, name "
                           "varchar(40), memo text, raw bytea)"
                         : "CREATE TABLE t_forward_types (id INT, small SMALLINT, flag TINYINT, amount DOUBLE, ratio "
                           "FLOAT, money DECIMAL(19,4), price DECIMAL(12,2), at DATETIME, name VARCHAR(40), memo "
                           "LONGTEXT, raw LONGBLOB)";
  Run(ddl);
  auto blob = [&](const std::string& hex) {
    return t == Target::Pg ? "decode('" + hex + "', 'hex')" : "x'" + hex + "'";
  };
  const std::string yes = t == Target::Pg ? "true" : "1", no = t == Target::Pg ? "false" : "0";
  std::string values;
  for (int n = 1; n <= 257; ++n) {
    const std::string i = std::to_string(n);
    if (n % 17 == 0) {
      values += (values.empty() ? "" : ", ") + std::string("(") + i +
                ", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";
      continue;
    }
    const std::string memo = n % 50 == 0 ? std::string(3000, 'm') + " é " + i : "m" + i;
    values += (values.empty() ? "" : ", ") + std::string("(") + i + ", " + std::to_string(n % 30000 - 15000) + ", " +
              (n % 2 ? yes : no) + ", " + std::to_string(n) + ".125, " + std::to_string(n) + ".5, " + i + ".1234, " +
              i + ".25, '2001-05-17 08:" + std::to_string(10 + n % 50) + ":07', 'row " + i + " Grüße', '" + memo +
              "', " + blob(n % 3 ? "00ff10" : "") + ")";
  }
  Run("INSERT INTO t_forward_types VALUES " + values);
  Run("INSERT INTO t_forward_types VALUES (0, -32768, " + no +
      ", -1.7976931348623157e308, -3.4e38, -922337203685477.5808, -9999999999.99, '1900-01-01 00:00:00', '', '', " +
      blob("") + ")");
  const std::string read = "SELECT * FROM t_forward_types ORDER BY id";
  auto held = ado::Recordset::Create();
  held->Open(vb::Variant(read), con_);
  auto forward = OpenForward(read, con_, 37);
  ASSERT_EQ(forward->Fields().Count(), held->Fields().Count());
  for (int32_t i = 0; i < held->Fields().Count(); ++i) {
    EXPECT_EQ(forward->Fields(vb::Variant(i)).Name(), held->Fields(vb::Variant(i)).Name());
    EXPECT_EQ(forward->Fields(vb::Variant(i)).Type(), held->Fields(vb::Variant(i)).Type()) << i;
  }
  const auto want = RowsOf(*held), got = RowsOf(*forward);
  ASSERT_EQ(want.size(), 258u);
  ASSERT_EQ(got.size(), want.size());
  for (size_t r = 0; r < want.size(); ++r)
    for (size_t c = 0; c < want[r].size(); ++c)
      EXPECT_TRUE(got[r][c] == want[r][c] && got[r][c].type() == want[r][c].type())
          << "row " << r << " column " << c << ": " << got[r][c] << " forward, " << want[r][c] << " static";
  EXPECT_TRUE(forward->Eof());
  EXPECT_TRUE(forward->Bof() || forward->Eof());
  Drop("t_forward_types");
}

INSTANTIATE_TEST_SUITE_P(Targets, ForwardOnly, ::testing::Values(Target::AppDb, Target::Pg, Target::Maria),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

class ForwardOnlyAppDb : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAdoProvider();
    file_ = (dir_.path() / "FDK.mdb").string();
    auto db = Database::Open(file_, {.create = true});
    db->ExecuteSqlite("CREATE TABLE t (id INTEGER, name VARCHAR(120))");
    db->ExecuteSqlite(
        "WITH RECURSIVE g(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM g WHERE n < 200000) INSERT INTO t SELECT n, "
        "printf('%0100d', n) FROM g");
    con_ = std::make_shared<ado::Connection>();
    con_->Open("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_);
  }
  fdtest::ScratchDir dir_;
  std::string file_;
  std::shared_ptr<ado::Connection> con_;
};

// The heap in use, large blocks (mapped on their own) included.
size_t AllocatedBytes() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// 200,000 rows of about 110 bytes: the recordset holds its cache and no
// more, and neither does the provider (the heap grows by a few caches at
// most, where the rows whole take over 20 MB).
TEST_F(ForwardOnlyAppDb, HoldsItsCacheWhateverTheRows) {
  const size_t before = AllocatedBytes();
  auto rs = OpenForward("SELECT id, name FROM t ORDER BY id", con_, 1000);
  const int64_t cache = rs->HeldBytes();
  EXPECT_GT(cache, 100000);
  int64_t most = 0;
  size_t heapMost = 0;
  int64_t rows = 0, sum = 0;
  for (; !rs->Eof(); rs->MoveNext()) {
    const int64_t id = vb::CLngLng(rs->Fields(vb::Variant(0)).Value());
    sum += id;
    if (++rows % 1000 == 1) {
      most = std::max(most, rs->HeldBytes());
      heapMost = std::max(heapMost, AllocatedBytes());
      ASSERT_EQ(vb::CStr(rs->Fields(vb::Variant(1)).Value()).size(), 100u);
    }
  }
  EXPECT_EQ(rows, 200000);
  EXPECT_EQ(sum, int64_t{200000} * 200001 / 2);
  EXPECT_LE(most, cache + cache / 4);
  if (before > 0) {
    EXPECT_LT(heapMost - std::min(heapMost, before), size_t{8} << 20);
  }
  auto whole = ado::Recordset::Create();
  whole->Open(vb::Variant("SELECT id, name FROM t"), con_);
  EXPECT_GT(whole->HeldBytes(), 50 * most);
}

// The connection closed under a forward-only read ends it with an error
// once the cache is read, never with a short read that looks whole.
TEST_F(ForwardOnlyAppDb, AConnectionClosedUnderTheReadFailsIt) {
  auto rs = OpenForward("SELECT id FROM t ORDER BY id", con_, 10);
  con_->Close();
  int rows = 0;
  try {
    for (; !rs->Eof(); rs->MoveNext()) ++rows;
    ADD_FAILURE() << "the read ended after " << rows << " rows";
  } catch (const fdk::Error& e) {
    EXPECT_NE(e.description().find("closed"), std::string::npos) << e.description();
  }
  EXPECT_EQ(rows, 10);
}

// What needs rows gone by, or would change a row the cursor lets go of, is
// refused as ADO refuses it on a forward-only cursor; the count is unknown.
TEST_F(ForwardOnlyAppDb, RefusesWhatNeedsRowsGoneBy) {
  auto rs = OpenForward("SELECT id, name FROM t WHERE id <= 25 ORDER BY id", con_, 10);
  EXPECT_EQ(rs->RecordCount(), -1);
  EXPECT_EQ(rs->AbsolutePosition(), ado::adPosUnknown);
  rs->MoveFirst();  // on the first row still: nothing to go back to
  rs->Move(12);
  EXPECT_EQ(vb::CLng(rs->Fields(vb::Variant(0)).Value()), 13);
  const std::vector<std::pair<const char*, std::function<void()>>> refused = {
      {"MovePrevious", [&] { rs->MovePrevious(); }},
      {"MoveFirst after a cache", [&] { rs->MoveFirst(); }},
      {"MoveLast", [&] { rs->MoveLast(); }},
      {"Move back", [&] { rs->Move(-1); }},
      {"Bookmark", [&] { (void)rs->Bookmark(); }},
      {"SetBookmark", [&] { rs->SetBookmark(vb::Variant(1.0)); }},
      {"AbsolutePosition", [&] { rs->SetAbsolutePosition(1); }},
      {"Filter", [&] { rs->SetFilter(vb::Variant(std::string("id = 3"))); }},
      {"Sort", [&] { rs->SetSort("id DESC"); }},
      {"Find", [&] { rs->Find("id = 20"); }},
      {"Clone", [&] { (void)rs->Clone(); }},
      {"AddNew", [&] { rs->AddNew(); }},
      {"a changed value", [&] { rs->Fields(vb::Variant(1)).SetValue(vb::Variant(std::string("x"))); }},
      {"Delete", [&] { rs->Delete(); }},
      {"Save", [&] { rs->Save((dir_.path() / "rows.xml").string()); }},
  };
  for (const auto& [what, call] : refused) {
    SCOPED_TRACE(what);
    try {
      call();
      ADD_FAILURE() << "not refused";
    } catch (const fdk::Error& e) {
      EXPECT_EQ(e.number(), ado::adErrFeatureNotAvailable);
    }
  }
  // Refusals leave the position and the rows as they were.
  EXPECT_EQ(vb::CLng(rs->Fields(vb::Variant(0)).Value()), 13);
  EXPECT_EQ(RowsOf(*rs).size(), 13u);
  EXPECT_THROW(rs->MoveNext(), fdk::Error);
}

}  // namespace
}  // namespace appdb
