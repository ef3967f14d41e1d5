// Catalogs of aliases over the real data sources of the test frame (SQLite3,
// PostgreSQL and MariaDB drivers), of a SQLite file and of Jet files read
// through the application database.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ado/connection.h"
#include "ado/recordset.h"
#include "ado/types.h"
#include "appdb/ado_provider.h"
#include "appdb/database.h"
#include "fdk/foundation/db_alias.h"
#include "fdk/foundation/errors.h"
#include "fdk/foundation/key_catalog.h"
#include "fdk/foundation/notifier.h"
#include "fdk/foundation/type_mapping.h"
#include "fdtest/fixtures.h"
#include "vb/text.h"

namespace {

using fdk::DbAlias;

std::vector<std::string> Texts(const std::shared_ptr<vb::Collection>& list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (int32_t i = 1; i <= list->Count(); ++i) out.push_back(vb::CStr(list->Item(vb::Variant(i))));
  return out;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Index column names from an indexes rowset, for one index, in key order.
std::vector<std::string> ColumnsOfIndexRows(ado::Recordset& rowset, const std::string& index) {
  std::vector<std::pair<int64_t, std::string>> rows;
  if (rowset.RecordCount() > 0) rowset.MoveFirst();
  for (; !rowset.Eof(); rowset.MoveNext()) {
    if (vb::CStr(rowset.Fields(vb::Variant("INDEX_NAME")).Value()) != index) continue;
    rows.emplace_back(vb::CLng(rowset.Fields(vb::Variant("ORDINAL_POSITION")).Value()),
                      vb::CStr(rowset.Fields(vb::Variant("COLUMN_NAME")).Value()));
  }
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& row : rows) out.push_back(row.second);
  return out;
}

// What one kind of target is and how its SQL is written.
struct Target {
  const char* label;
  const char* dsnVariable;  // empty: a SQLite file alias of the test's own
  bool server;              // needs user and password
  char quote;               // identifier quote of its SQL
  bool dropsNamedIndex;     // index names live beside the tables (not per table)
};

const Target kTargets[] = {
    {"SqliteDsn", "FD_TEST_SQLITE_DSN", false, '"', true},
    {"Postgres", "FD_TEST_PG_DSN", true, '"', true},
    {"MariaDb", "FD_TEST_MARIADB_DSN", true, '`', false},
    {"SqliteFile", "", false, '"', false},
};

// The tables every target gets, named per test process.
struct CatalogNames {
  std::string suffix = std::to_string(getpid());
  std::string orders = "cat_orders_" + suffix;    // two-column key, unique and plain index
  std::string keyless = "cat_keyless_" + suffix;  // key only as an index named "Primarykey"
  std::string uniques = "cat_uniq_" + suffix;     // unique index only
  std::string plain = "cat_plain_" + suffix;      // a plain index only
  std::string view = "cat_view_" + suffix;
  std::string blank = "cat key " + suffix;      // a blank in the name, a keyword as a column
  std::string rowid = "cat_rowid_" + suffix;    // a one-column integer key
  std::string twoUnique = "cat_two_" + suffix;  // two unique indexes, no key
  std::string noteIndex = "cat_note_" + suffix;
  std::string mixIndex = "cat_mix_" + suffix;
  std::string zyIndex = "cat_zy_" + suffix;
  std::string plainIndex = "cat_p_" + suffix;
  std::string xIndex = "cat_ux_" + suffix;
  std::string yzIndex = "cat_uyz_" + suffix;
};

class AliasCatalog : public ::testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    appdb::InstallAdoProvider();
    const Target& target = GetParam();
    if (*target.dsnVariable) {
      auto dsn = fdtest::Env(target.dsnVariable);
      if (!dsn) {
        if (fdtest::InCi()) FAIL() << target.dsnVariable << " is not set: the fixture is missing";
        GTEST_SKIP() << target.dsnVariable << " is not set; run the tests through scripts/test";
      }
      alias_.SetName("cat");
      alias_.SetDSN(*dsn);
      if (target.server) {
        alias_.SetUid(fdtest::Env("FD_TEST_DB_USER").value_or(""));
        alias_.SetPwd(fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
      }
      Drop();
      for (const std::string& statement : Ddl()) alias_.GetConnection()->Execute(statement);
    } else {
      const std::string file = (dir_ / "catalog.db").string();
      appdb::OpenOptions options;
      options.create = true;
      auto db = appdb::Database::Open(file, options);
      for (const std::string& statement : Ddl()) db->ExecuteSqlite(statement);
      db.reset();
      alias_.SetName("cat");
      alias_.SetDatabase(file);
      ASSERT_EQ(alias_.DbType(), "Access");
    }
    ASSERT_TRUE(notes_->messages().empty());
  }

  void TearDown() override {
    if (*GetParam().dsnVariable && alias_.IsOpened()) Drop();
    alias_.CloseConnection();
  }

  std::string Q(const std::string& name) const { return GetParam().quote + name + GetParam().quote; }

  std::vector<std::string> Ddl() const {
    const CatalogNames& n = names_;
    return {
        "CREATE TABLE " + n.orders +
            " (region VARCHAR(10) NOT NULL, num INTEGER NOT NULL, amount NUMERIC(12,2), note VARCHAR(40),"
            " code VARCHAR(8) NOT NULL, PRIMARY KEY (region, num))",
        // Shares a key column: listed once among the key columns.
        "CREATE UNIQUE INDEX " + n.noteIndex + " ON " + n.orders + " (note, num)",
        "CREATE INDEX " + n.mixIndex + " ON " + n.orders + " (amount, region)",
        "CREATE TABLE " + n.keyless + " (a INTEGER, b VARCHAR(5))",
        "CREATE UNIQUE INDEX " + Q("Primarykey") + " ON " + n.keyless + " (b, a)",
        "CREATE TABLE " + n.uniques + " (x INTEGER, y INTEGER, z INTEGER)",
        "CREATE UNIQUE INDEX " + n.zyIndex + " ON " + n.uniques + " (z, y)",
        "CREATE TABLE " + n.plain + " (p INTEGER, q INTEGER)",
        "CREATE INDEX " + n.plainIndex + " ON " + n.plain + " (p)",
        "CREATE VIEW " + n.view + " AS SELECT region, num FROM " + n.orders,
        "CREATE TABLE " + Q(n.blank) + " (" + Q("select") + " INTEGER NOT NULL, v INTEGER)",
        "CREATE TABLE " + n.rowid + " (id INTEGER PRIMARY KEY, v VARCHAR(5))",
        "CREATE TABLE " + n.twoUnique + " (x INTEGER, y INTEGER, z INTEGER)",
        "CREATE UNIQUE INDEX " + n.xIndex + " ON " + n.twoUnique + " (x)",
        "CREATE UNIQUE INDEX " + n.yzIndex + " ON " + n.twoUnique + " (y, z)",
    };
  }

  void Drop() {
    auto connection = alias_.GetConnection();
    const CatalogNames& n = names_;
    std::vector<std::string> drops = {"DROP VIEW IF EXISTS " + n.view};
    for (const std::string& table : {n.orders, n.keyless, n.uniques, n.plain, n.blank, n.rowid, n.twoUnique})
      drops.push_back("DROP TABLE IF EXISTS " + Q(table));
    // A table left by an aborted run may still hold the one "Primarykey".
    if (GetParam().dropsNamedIndex) drops.push_back("DROP INDEX IF EXISTS " + Q("Primarykey"));
    for (const std::string& statement : drops) connection->Execute(statement);
  }

  std::shared_ptr<fdk::RecordingNotifier> notes_ = std::make_shared<fdk::RecordingNotifier>();
  fdk::ScopedNotifier scoped_{notes_};
  fdtest::ScratchDir dir_;
  CatalogNames names_;
  DbAlias alias_;
};

TEST_P(AliasCatalog, TablesAndViewsAreListedApart) {
  const CatalogNames& n = names_;
  std::vector<std::string> tables = Texts(alias_.GetTables());
  for (const std::string& table : {n.orders, n.keyless, n.uniques, n.plain, n.blank, n.rowid})
    EXPECT_TRUE(Has(tables, table)) << table;
  EXPECT_FALSE(Has(tables, n.view));
  EXPECT_TRUE(std::is_sorted(tables.begin(), tables.end(),
                             [](const std::string& a, const std::string& b) { return vb::Lower(a) < vb::Lower(b); }));
  std::vector<std::string> views = Texts(alias_.GetViews());
  EXPECT_TRUE(Has(views, n.view));
  EXPECT_FALSE(Has(views, n.orders));
  EXPECT_TRUE(alias_.GetSynonyms());
  alias_.Refresh();
  EXPECT_TRUE(notes_->messages().empty());
}

TEST_P(AliasCatalog, ColumnsComeWithTheirTypes) {
  std::shared_ptr<ado::Recordset> columns = alias_.GetColumns(names_.orders);
  ASSERT_TRUE(columns);
  columns->SetSort("ORDINAL_POSITION");
  std::vector<std::string> names;
  std::vector<int32_t> types;
  for (columns->MoveFirst(); !columns->Eof(); columns->MoveNext()) {
    names.push_back(vb::CStr(columns->Fields(vb::Variant("COLUMN_NAME")).Value()));
    types.push_back(vb::CLng(columns->Fields(vb::Variant("DATA_TYPE")).Value()));
  }
  ASSERT_EQ(names, (std::vector<std::string>{"region", "num", "amount", "note", "code"}));
  EXPECT_TRUE(types[0] == ado::adChar || types[0] == ado::adWChar) << types[0];
  EXPECT_EQ(types[1], ado::adInteger);
  EXPECT_TRUE(types[2] == ado::adNumeric || types[2] == ado::adDouble) << types[2];
  // Columns of a table that is not there: an empty rowset, no error.
  std::shared_ptr<ado::Recordset> none = alias_.GetColumns("cat_missing_" + names_.suffix);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->RecordCount(), 0);
}

TEST_P(AliasCatalog, PrimaryKeysAndTheirFallbacks) {
  EXPECT_EQ(Texts(alias_.GetPrimarykey(names_.orders)), (std::vector<std::string>{"region", "num"}));
  // No key declared: the index named "Primarykey", in its own column order.
  EXPECT_EQ(Texts(alias_.GetPrimarykey(names_.keyless)), (std::vector<std::string>{"b", "a"}));
  // Then the first unique index.
  EXPECT_EQ(Texts(alias_.GetPrimarykey(names_.uniques)), (std::vector<std::string>{"z", "y"}));
  // Of two unique indexes, all the columns of one of them.
  std::vector<std::string> chosen = Texts(alias_.GetPrimarykey(names_.twoUnique));
  EXPECT_TRUE(chosen == std::vector<std::string>{"x"} || chosen == (std::vector<std::string>{"y", "z"}))
      << testing::PrintToString(chosen);
  // A key that is the table's row number (SQLite keeps no index for it).
  EXPECT_EQ(Texts(alias_.GetPrimarykey(names_.rowid)), (std::vector<std::string>{"id"}));
  // A plain index is no key: an empty collection.
  std::shared_ptr<vb::Collection> none = alias_.GetPrimarykey(names_.plain);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->Count(), 0);
}

TEST_P(AliasCatalog, IndexEntriesFlagsAndColumns) {
  const CatalogNames& n = names_;
  std::shared_ptr<vb::Collection> indexes = alias_.GetTableIndexes(n.orders);
  ASSERT_TRUE(indexes);
  ASSERT_EQ(indexes->Count(), 3) << testing::PrintToString(Texts(indexes));
  // Entries are keyed by the index name.
  EXPECT_EQ(vb::CStr(indexes->Item(vb::Variant(n.noteIndex))), n.noteIndex + " U");
  EXPECT_EQ(vb::CStr(indexes->Item(vb::Variant(n.mixIndex))), n.mixIndex + " ");
  std::string primary;
  for (const std::string& entry : Texts(indexes))
    if (entry.size() > 3 && entry.substr(entry.size() - 3) == " PU") primary = entry.substr(0, entry.size() - 3);
  ASSERT_FALSE(primary.empty()) << testing::PrintToString(Texts(indexes));

  EXPECT_EQ(Texts(alias_.GetIndexColumns(n.orders, primary)), (std::vector<std::string>{"region", "num"}));
  EXPECT_EQ(Texts(alias_.GetIndexColumns(n.orders, n.mixIndex)), (std::vector<std::string>{"amount", "region"}));
  EXPECT_EQ(Texts(alias_.GetIndexColumns(n.orders, n.noteIndex)), (std::vector<std::string>{"note", "num"}));
  EXPECT_TRUE(Texts(alias_.GetIndexColumns(n.orders, "no'such")).empty());

  std::shared_ptr<ado::Recordset> rows = alias_.GetIndexRst(n.orders);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->RecordCount(), 6);
  EXPECT_EQ(ColumnsOfIndexRows(*rows, n.mixIndex), (std::vector<std::string>{"amount", "region"}));

  EXPECT_EQ(Texts(alias_.GetTableIndexes(n.plain)), (std::vector<std::string>{n.plainIndex + " "}));
  EXPECT_EQ(Texts(alias_.GetTableIndexes(n.uniques)), (std::vector<std::string>{n.zyIndex + " U"}));
  std::vector<std::string> rowidIndexes = Texts(alias_.GetTableIndexes(n.rowid));
  ASSERT_EQ(rowidIndexes.size(), 1u);
  EXPECT_EQ(rowidIndexes[0].substr(rowidIndexes[0].size() - 3), " PU");
}

TEST_P(AliasCatalog, KeyColumnsForTableCreation) {
  auto connection = alias_.GetConnection();
  EXPECT_EQ(Texts(fdk::GetTableKeyColumns(*connection, names_.orders, "")),
            (std::vector<std::string>{"region", "num", "note", "code"}));
  // A name with a blank, a keyword as its column: quoted into the probe.
  EXPECT_EQ(Texts(fdk::GetTableKeyColumns(*connection, names_.blank, "")), (std::vector<std::string>{"select"}));
  // A table that is not there: none, and no error.
  EXPECT_FALSE(fdk::GetTableKeyColumns(*connection, "cat_missing_" + names_.suffix, ""));
}

TEST_P(AliasCatalog, TableExistInAnyLetterCase) {
  const CatalogNames& n = names_;
  for (const std::string& name : {n.orders, vb::Upper(n.orders), "Cat_Orders_" + n.suffix, n.blank})
    EXPECT_TRUE(alias_.TableExist(name)) << name;
  EXPECT_FALSE(alias_.TableExist("cat_missing_" + n.suffix));
  EXPECT_TRUE(notes_->messages().empty());
}

TEST_P(AliasCatalog, ProviderTypesAreKeptAndFitTheTarget) {
  std::shared_ptr<ado::Recordset> types = alias_.getDataTypes();
  ASSERT_TRUE(types);
  EXPECT_EQ(alias_.getDataTypes(), types);
  EXPECT_GT(types->RecordCount(), 0);
  // Short text maps to a sized character type on every target.
  std::string varchar = fdk::MapColumnType(*types, ado::adVarChar, 50, 0, 0, 0);
  EXPECT_NE(vb::Upper(varchar).find("CHAR"), std::string::npos) << varchar;
  EXPECT_NE(varchar.find("50"), std::string::npos) << varchar;
  if (std::string(GetParam().label).rfind("Sqlite", 0) == 0) {
    // Our own list: a memo is LONGTEXT, long text on SQLite; ordinary text
    // wider than any VARCHAR the caller gives stays VARCHAR of its width.
    EXPECT_EQ(varchar, "VARCHAR(50)");
    EXPECT_EQ(fdk::MapColumnType(*types, ado::adLongVarWChar, 100000, 0, 0, 0x80), "LONGTEXT");
    EXPECT_EQ(fdk::MapColumnType(*types, ado::adVarWChar, 65536, 0, 0, 0), "VARCHAR(65536)");
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, AliasCatalog, ::testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) { return std::string(info.param.label); });

// PostgreSQL keeps tables in schemas: qualified names restrict the schema,
// and one name in two schemas is two tables.
class PostgresSchemas : public ::testing::Test {
 protected:
  void SetUp() override {
    FD_REQUIRE_ENV(dsn, "FD_TEST_PG_DSN");
    alias_.SetName("pg");
    alias_.SetDSN(dsn);
    alias_.SetUid(fdtest::Env("FD_TEST_DB_USER").value_or(""));
    alias_.SetPwd(fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
    Drop();
    for (const std::string& statement :
         {"CREATE SCHEMA " + schema_, "CREATE TABLE " + schema_ + "." + dup_ + " (c INTEGER PRIMARY KEY, d VARCHAR(5))",
          "CREATE TABLE " + dup_ + " (a INTEGER, b INTEGER, e INTEGER)",
          "CREATE TABLE \"" + mixed_ + "\" (x INTEGER NOT NULL)"})
      alias_.GetConnection()->Execute(statement);
  }
  void TearDown() override {
    if (alias_.IsOpened()) Drop();
    alias_.CloseConnection();
  }
  void Drop() {
    for (const std::string& statement : {"DROP SCHEMA IF EXISTS " + schema_ + " CASCADE",
                                         "DROP TABLE IF EXISTS " + dup_, "DROP TABLE IF EXISTS \"" + mixed_ + "\""})
      alias_.GetConnection()->Execute(statement);
  }

  std::vector<std::string> ColumnNames(const std::string& table) {
    std::shared_ptr<ado::Recordset> columns = alias_.GetColumns(table);
    std::vector<std::string> names;
    if (!columns) return names;
    columns->SetSort("COLUMN_NAME");
    for (columns->MoveFirst(); !columns->Eof(); columns->MoveNext())
      names.push_back(vb::CStr(columns->Fields(vb::Variant("COLUMN_NAME")).Value()));
    return names;
  }

  std::string suffix_ = std::to_string(getpid());
  std::string schema_ = "cat_s_" + suffix_;
  std::string dup_ = "cat_dup_" + suffix_;
  std::string mixed_ = "Cat_Mixed_" + suffix_;
  std::shared_ptr<fdk::RecordingNotifier> notes_ = std::make_shared<fdk::RecordingNotifier>();
  fdk::ScopedNotifier scoped_{notes_};
  DbAlias alias_;
};

TEST_F(PostgresSchemas, QualifiedNamesRestrictTheSchema) {
  const std::string qualified = schema_ + "." + dup_;
  EXPECT_EQ(ColumnNames(qualified), (std::vector<std::string>{"c", "d"}));
  // Of three parts, the first is the schema and the last the table.
  EXPECT_EQ(ColumnNames(schema_ + ".anything." + dup_), (std::vector<std::string>{"c", "d"}));
  // Without a schema, the driver answers for the tables the search path shows.
  EXPECT_EQ(ColumnNames(dup_), (std::vector<std::string>{"a", "b", "e"}));
  EXPECT_EQ(Texts(alias_.GetPrimarykey(qualified)), (std::vector<std::string>{"c"}));
  std::vector<std::string> indexes = Texts(alias_.GetTableIndexes(qualified));
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0].substr(indexes[0].size() - 3), " PU");
  EXPECT_EQ(Texts(alias_.GetIndexColumns(qualified, indexes[0].substr(0, indexes[0].size() - 3))),
            (std::vector<std::string>{"c"}));
  auto connection = alias_.GetConnection();
  EXPECT_EQ(Texts(fdk::GetTableKeyColumns(*connection, qualified, "")), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(notes_->messages().empty());
}

TEST_F(PostgresSchemas, TableExistFindsFoldedQuotedAndQualifiedNames) {
  // A name kept in mixed case (created quoted) is found as written only.
  EXPECT_TRUE(alias_.TableExist(mixed_));
  EXPECT_TRUE(Has(Texts(alias_.GetTables()), mixed_));
  EXPECT_TRUE(alias_.TableExist("CAT_S_" + suffix_ + ".CAT_DUP_" + suffix_));
  EXPECT_FALSE(alias_.TableExist(schema_ + ".cat_missing"));
  // The driver answers for the schemas of the search path: one table here.
  EXPECT_TRUE(alias_.TableExist(vb::Upper(dup_)));
  EXPECT_TRUE(notes_->messages().empty());
}

// MariaDB keeps names in their letter case but its catalog matches them
// without it: two tables answer one name, which is present with a warning.
TEST(AliasCatalogMariaDb, TwoTablesOfOneNameWarn) {
  FD_REQUIRE_ENV(dsn, "FD_TEST_MARIADB_DSN");
  auto notes = std::make_shared<fdk::RecordingNotifier>();
  fdk::ScopedNotifier scoped(notes);
  DbAlias alias;
  alias.SetName("maria");
  alias.SetDSN(dsn);
  alias.SetUid(fdtest::Env("FD_TEST_DB_USER").value_or(""));
  alias.SetPwd(fdtest::Env("FD_TEST_DB_PASSWORD").value_or(""));
  const std::string lower = "cat_case_" + std::to_string(getpid());
  auto connection = alias.GetConnection();
  auto drop = [&] {
    for (const std::string& table : {lower, vb::Upper(lower)}) connection->Execute("DROP TABLE IF EXISTS " + table);
  };
  drop();
  for (const std::string& table : {lower, vb::Upper(lower)})
    connection->Execute("CREATE TABLE " + table + " (a INTEGER)");
  EXPECT_TRUE(alias.TableExist(lower));
  drop();
  ASSERT_EQ(notes->messages().size(), 1u);
  EXPECT_EQ(notes->messages()[0].text, "Warning: more than one tables have this name");
  EXPECT_EQ(notes->messages()[0].caption, "");
}

// A Jet file is read through the application database (libmdb), never
// through the ODBC driver, whose index call crashes.
TEST(AliasCatalogJet, TablesKeysIndexesAndQueriesOfJetFiles) {
  FD_REQUIRE_SHARED_FIXTURE(tables, "access/testV1997.mdb");
  FD_REQUIRE_SHARED_FIXTURE(queries, "access/queryTestV2000.mdb");
  FD_REQUIRE_SHARED_FIXTURE(composite, "access/compIndexTestV2000.mdb");
  appdb::InstallAdoProvider();
  auto notes = std::make_shared<fdk::RecordingNotifier>();
  fdk::ScopedNotifier scoped(notes);

  DbAlias jet;
  jet.SetName("jet");
  jet.SetDatabase(tables.string());
  ASSERT_EQ(jet.DbType(), "Access");
  EXPECT_EQ(Texts(jet.GetTables()), (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
  EXPECT_EQ(Texts(jet.GetTableIndexes("Table1")), (std::vector<std::string>{"B ", "PrimaryKey PU"}));
  EXPECT_EQ(Texts(jet.GetPrimarykey("Table1")), (std::vector<std::string>{"A"}));
  EXPECT_EQ(Texts(jet.GetIndexColumns("Table2", "id")), (std::vector<std::string>{"column1"}));
  std::shared_ptr<ado::Recordset> columns = jet.GetColumns("Table1");
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->RecordCount(), 9);
  EXPECT_TRUE(jet.TableExist("table4"));
  EXPECT_FALSE(jet.TableExist("Table5"));
  std::vector<std::string> keys = Texts(fdk::GetTableKeyColumns(*jet.GetConnection(), "Table1", ""));
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys[0], "A");

  DbAlias stored;
  stored.SetDatabase(queries.string());
  EXPECT_EQ(Texts(stored.GetViews()), (std::vector<std::string>{"SelectQuery", "CrosstabQuery", "UnionQuery"}));
  EXPECT_FALSE(Has(Texts(stored.GetTables()), "SelectQuery"));
  std::shared_ptr<vb::Collection> noKey = stored.GetPrimarykey("Table1");
  ASSERT_TRUE(noKey);
  EXPECT_EQ(noKey->Count(), 0);

  // A plain index only: listed with its blank, and no key.
  DbAlias plain;
  plain.SetDatabase(composite.string());
  EXPECT_EQ(Texts(plain.GetTableIndexes("Table1")), (std::vector<std::string>{"CD_AGENTE "}));
  EXPECT_EQ(Texts(plain.GetPrimarykey("Table1")), std::vector<std::string>{});
  EXPECT_TRUE(notes->messages().empty());
}

// File kinds without an index catalog, and aliases without a kind.
TEST(AliasCatalogFiles, FileKindsListThroughTheFileLister) {
  auto notes = std::make_shared<fdk::RecordingNotifier>();
  fdk::ScopedNotifier scoped(notes);
  fdtest::ScratchDir dir;
  fdtest::WriteFile(dir / "a.txt", "x\n1\n");
  fdtest::WriteFile(dir / "b.2020.txt", "x\n1\n");
  fdtest::WriteFile(dir / "schema.txt", "");
  fdtest::WriteFile(dir / "page.html",
                    "<html><body><table><caption>Prices</caption><tr><th>a</th></tr><tr><td>1</td></tr></table>"
                    "</body></html>");
  for (const std::string& database : {dir.path().string() + "/*.txt", (dir / "page.html").string()}) {
    DbAlias alias;
    alias.SetName("files");
    alias.SetDatabase(database);
    std::vector<std::string> tables = Texts(alias.GetTables());
    EXPECT_EQ(tables,
              database.back() == 't' ? (std::vector<std::string>{"a", "b"}) : (std::vector<std::string>{"Prices"}))
        << database;
    std::shared_ptr<vb::Collection> indexes = alias.GetTableIndexes(tables.empty() ? "a" : tables[0]);
    ASSERT_TRUE(indexes) << database;
    EXPECT_EQ(indexes->Count(), 0);
    EXPECT_FALSE(alias.GetIndexRst("a")) << database;
    EXPECT_FALSE(alias.GetIndexColumns("a", "i")) << database;
    EXPECT_EQ(alias.GetViews()->Count(), 0);
    alias.Refresh();
  }
  EXPECT_TRUE(notes->messages().empty());

  // No kind yet (the DSN is not among the data sources): the database text
  // goes to the lister, which tells what failed.
  DbAlias unknown;
  unknown.SetDatabase((dir / "plain").string());
  unknown.SetDSN("CatNoSuchDataSource");
  ASSERT_EQ(unknown.DbType(), "");
  EXPECT_FALSE(unknown.GetTables());
  ASSERT_EQ(notes->messages().size(), 1u);
  EXPECT_EQ(notes->messages()[0].text, "Cannot get table list from database " + (dir / "plain").string());
}

}  // namespace
