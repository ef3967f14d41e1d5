#pragma once
// Tables of the data services on real aliases of every kind: a SQLite file,
// the SQLite3 data source, the PostgreSQL and MariaDB servers and a folder
// of text files; and the work tables read back.

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "../../facade/tests/paths_fixture.h"
#include "fdk/foundation/text_scan.h"
#include "fdk/sync/specification_pair.h"
#include "fdk/sync/table_specification.h"

namespace fdk::testing {

using Texts = std::vector<std::string>;

enum class Db { LiteFile, SqliteDsn, Pg, Maria };

// A progress text box that keeps what the library reports.
class RecordingBox : public vb::Object, public ProgressTextBox {
 public:
  bool IsEmpty() const override { return text.empty(); }
  void InsertAtEnd(std::string_view more) override { text += more; }
  std::string text;
};

inline const char* NameOf(Db db) {
  switch (db) {
    case Db::LiteFile: return "LiteFile";
    case Db::SqliteDsn: return "SqliteDsn";
    case Db::Pg: return "Pg";
    case Db::Maria: return "Maria";
  }
  return "";
}

class SyncFixture : public PathsFixture {
 protected:
  // The variable naming the data source of a server kind, or null.
  static const char* DsnVariable(Db db) {
    switch (db) {
      case Db::SqliteDsn: return "FD_TEST_SQLITE_DSN";
      case Db::Pg: return "FD_TEST_PG_DSN";
      case Db::Maria: return "FD_TEST_MARIADB_DSN";
      default: return nullptr;
    }
  }
  // True when the fixture of the kind is there (else the test is skipped).
  static bool Available(Db db) { return !DsnVariable(db) || fdtest::Env(DsnVariable(db)); }

  // A table "<alias>.<name>" holding rows (SQL value tuples), under an alias
  // of that kind; returns the table reference "[alias].name".
  std::string MakeTable(Db db, const std::string& alias, const std::string& columns, const Texts& rows,
                        const std::string& base = "t") {
    if (db == Db::LiteFile) {
      const std::string path = folder() + alias + ".db";
      auto file = appdb::Database::Open(path, {.create = true});
      file->ExecuteSqlite("drop table if exists " + base);
      file->ExecuteSqlite("create table " + base + " (" + columns + ")");
      for (const std::string& row : rows) file->ExecuteSqlite("insert into " + base + " values " + row);
      if (added_.insert(alias).second) ferry->AddDbAlias(alias, path);
      return "[" + alias + "]." + base;
    }
    const std::string dsn = *fdtest::Env(DsnVariable(db));
    const std::string table = Unique(base);
    MakeServerTable(Connection(db), table, columns, rows);
    if (added_.insert(alias).second) {
      if (db == Db::SqliteDsn) {
        ferry->AddDbAlias(alias, "", dsn);
      } else {
        AddServerAlias(alias, dsn);
      }
    }
    return "[" + alias + "]." + table;
  }

  // A table of a SQLite-file alias filled by SQLite statements (generated
  // rows: "with recursive ... insert ...").
  std::string MakeLiteTable(const std::string& alias, const std::string& table, const std::string& columns,
                            const Texts& statements) {
    const std::string reference = MakeTable(Db::LiteFile, alias, columns, {}, table);
    auto file = appdb::Database::Open(folder() + alias + ".db");
    for (const std::string& sql : statements) file->ExecuteSqlite(sql);
    return reference;
  }

  std::shared_ptr<ado::Connection> Connection(Db db) {
    auto& slot = connections_[static_cast<size_t>(db)];
    if (!slot) slot = Connect(*fdtest::Env(DsnVariable(db)), db != Db::SqliteDsn);
    return slot;
  }

  SpecPair Parse(std::string source, std::string target) { return ParseTableInfo(*ferry, source, target); }

  // The values of a work table's first column, sorted, Null as "NULL".
  Texts FirstColumn(const std::string& table) {
    Texts values;
    for (const std::string& line : Lines(ferry->ReadJetDisconnected("select * from " + table))) {
      values.push_back(line.substr(0, line.find('|')));
    }
    std::sort(values.begin(), values.end());
    return values;
  }
  Texts Rows(const std::string& table) {
    Texts lines = Lines(ferry->ReadJetDisconnected("select * from " + table));
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  bool AppTableExists(const std::string& table) { return ferry->TableIsPresent("[fdk_default_dbalias]." + table); }

 private:
  std::shared_ptr<ado::Connection> connections_[4];
  std::set<std::string> added_;
};

}  // namespace fdk::testing
