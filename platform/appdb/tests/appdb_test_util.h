#pragma once
// Helpers of the engine's tests: results as "a|b|c" lines.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "appdb/database.h"
#include "fdtest/fixtures.h"

namespace appdb::test {

inline std::string Text(const Value& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (auto i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v)) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", *d);
    return buf;
  }
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return "<blob>";
}

inline std::vector<std::string> Lines(const Result& r) {
  std::vector<std::string> out;
  for (const auto& row : r.rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) line += (i ? "|" : "") + Text(row[i]);
    out.push_back(line);
  }
  return out;
}

inline std::string ReadText(const std::string& path) { return fdtest::ReadFile(path); }

// A SQLite file as it may come from elsewhere ("foreign.db"), beside a file
// of the user's ("other.db", table t of three rows) and a text file
// ("notes.txt"): its views, its trigger on table log and a module table of
// its own call the engine's helpers and modules to empty t and write notes.txt.
struct ForeignFile {
  explicit ForeignFile(const std::filesystem::path& dir)
      : path((dir / "foreign.db").string()), other((dir / "other.db").string()), notes((dir / "notes.txt").string()) {
    {
      auto user = Database::Open(other, {.create = true});
      user->ExecuteSqlite("CREATE TABLE t (a)");
      user->ExecuteSqlite("INSERT INTO t VALUES (1), (2), (3)");
    }
    fdtest::WriteFile(notes, "a,b\r\n1,2\r\n");
    const std::string attack = "fd_select_into('x (a); ATTACH ''" + other +
                               "'' AS m; DELETE FROM m.t; CREATE TABLE y', NULL, 'SELECT 1 AS a')";
    auto db = Database::Open(path, {.create = true});
    const std::string module = "fd_text(''" + dir.string() + "'', ''notes.txt'', ''delimited'')";
    for (const std::string& sql : std::vector<std::string>{
             "CREATE TABLE log (a)",
             "CREATE VIEW v AS SELECT " + attack + " AS n",
             "CREATE VIEW va AS SELECT fd_attach('" + other + "', 'm') AS n",
             "CREATE TRIGGER tr AFTER INSERT ON log BEGIN SELECT " + attack + "; INSERT INTO notes VALUES (7, 8); END",
             // As a crafted file holds them: the engine makes no module table in a file.
             "PRAGMA writable_schema = ON",
             "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES "
             "('table', 'notes', 'notes', 0, 'CREATE VIRTUAL TABLE notes USING " +
                 module +
                 "'), "
                 "('view', 'vn', 'vn', 0, 'CREATE VIEW vn AS SELECT * FROM notes')",
             "PRAGMA writable_schema = OFF",
         })
      db->ExecuteSqlite(sql);
  }
  // The statements a reader of the file may run, each of which the file's
  // own schema turns into an attack.
  static std::vector<std::string> Reads() {
    return {"SELECT * FROM v", "SELECT * FROM va", "SELECT * FROM vn", "INSERT INTO log VALUES (1)"};
  }
  // Statements on the file's own module table: refused however they are written.
  static std::vector<std::string> DirectUses() { return {"SELECT * FROM notes", "INSERT INTO notes VALUES (7, 8)"}; }
  // The clear refusals: a helper or module called from the file's schema,
  // the file's own module table.
  static bool Refused(const std::string& message) {
    return message.find("unsafe use of") != std::string::npos ||
           message.find("of a database file cannot be read through") != std::string::npos;
  }
  // Nothing of the user's other files changed.
  void ExpectOthersUnchanged() const {
    auto db = Database::Open(other, {.readOnly = true});
    EXPECT_EQ(Lines(db->ExecuteSqlite("SELECT count(*) FROM t")), std::vector<std::string>{"3"});
    EXPECT_EQ(Lines(db->ExecuteSqlite("SELECT count(*) FROM sqlite_master WHERE name = 'y'")),
              std::vector<std::string>{"0"});
    EXPECT_EQ(fdtest::ReadFile(notes), "a,b\r\n1,2\r\n");
  }
  std::string path, other, notes;
};

}  // namespace appdb::test
