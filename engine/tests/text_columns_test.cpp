// Ordinary text columns (SQLite TEXT and VARCHAR, PostgreSQL text and
// varchar, MariaDB TEXT and MEDIUMTEXT) read and moved whole by the engine:
// one table of values on every path, on the real drivers.
#include <gtest/gtest.h>

#include <optional>

#include "engine_fixtures.h"
#include "vorx.h"

namespace {

using enginetest::Connection;
using enginetest::Exec;
using enginetest::Rows;

const std::string kTable = enginetest::Unique("vorx_texts");

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct TextRow {
  int id;
  std::optional<std::string> value;
};

// Empty, one character, 256, 4,000 and 100,000 characters, multi-byte text
// longer than any bound buffer, NULL.
const std::vector<TextRow>& Values() {
  static const std::vector<TextRow> values = {
      {1, std::string()},          {2, std::string("a")},         {3, std::string(256, 'b')},
      {4, std::string(4000, 'c')}, {5, std::string(100000, 'd')}, {6, Repeat("Grüße aus Köln, 東京 ✓ ", 1000)},
      {7, std::nullopt},
  };
  return values;
}

// The ordinary text types of each kind: (t, v); MariaDB's TEXT holds
// 65,535 bytes, so its wide column is MEDIUMTEXT.
struct Kind {
  std::string name;
  std::string table;  // CREATE TABLE text
  size_t vBytes;      // largest value the v column holds
};

Kind KindOf(const std::string& name) {
  if (name == "postgresql") return {name, "(id integer, t text, v varchar)", std::string::npos};
  if (name == "mariadb") return {name, "(id integer, t mediumtext, v text)", 65535};
  // SQLite keeps a VARCHAR(10) value of any length.
  return {name, "(id integer, t text, v varchar(10))", std::string::npos};
}

std::optional<std::string> VValue(const Kind& kind, const TextRow& row) {
  if (!row.value || row.value->size() > kind.vBytes) return std::nullopt;
  return row.value;
}

std::string Literal(const std::optional<std::string>& value) { return value ? "'" + *value + "'" : "NULL"; }

void Fill(int32_t c, const Kind& kind, const std::string& table) {
  ExecuteDirect(c, "drop table " + table);
  Exec(c, "create table " + table + " " + kind.table);
  for (const auto& row : Values()) {
    Exec(c, "insert into " + table + " (id, t, v) values (" + std::to_string(row.id) + ", " + Literal(row.value) +
                ", " + Literal(VValue(kind, row)) + ")");
  }
}

std::vector<std::string> Expected(const Kind& kind) {
  std::vector<std::string> rows;
  for (const auto& row : Values()) {
    auto v = VValue(kind, row);
    rows.push_back(std::to_string(row.id) + "|" + row.value.value_or("<null>") + "|" + v.value_or("<null>"));
  }
  return rows;
}

struct Side {
  Kind kind;
  Connection connection;
};

std::vector<Side> Sides(const fdtest::ScratchDir& dir) {
  std::vector<Side> sides;
  enginetest::MakeSqliteFile(dir / "texts.db", "pragma user_version = 1;");
  sides.push_back({KindOf("sqlite"), Connection(OpenDatabase((dir / "texts.db").c_str()))});
  for (const auto& target : enginetest::ServerTargets()) {
    sides.push_back({KindOf(target.name), Connection(OpenDatabase(target.text.c_str()))});
  }
  return sides;
}

TEST(TextColumns, SelectStarReadsEveryValueWhole) {
  fdtest::ScratchDir dir;
  for (auto& side : Sides(dir)) {
    SCOPED_TRACE(side.kind.name);
    ASSERT_GE(side.connection.get(), 0);
    Fill(side.connection, side.kind, kTable);
    EXPECT_EQ(Rows(side.connection, "select * from " + kTable + " order by id"), Expected(side.kind))
        << enginetest::DriverError(side.connection);
    Exec(side.connection, "drop table " + kTable);
  }
}

// SQLite TEXT to each server and back: every value whole in the target, the
// counts right and the ok file's values whole.
TEST(TextColumns, TransferMovesEveryValueWholeBothWays) {
  fdtest::ScratchDir dir;
  auto sides = Sides(dir);
  Side& lite = sides.front();
  Fill(lite.connection, lite.kind, kTable);
  for (size_t i = 1; i < sides.size(); ++i) {
    Side& server = sides[i];
    SCOPED_TRACE(server.kind.name);
    ASSERT_GE(server.connection.get(), 0);
    // The server's wide type for both columns, so every value fits.
    const std::string wide = server.kind.name == "mariadb" ? "mediumtext" : "text";
    ExecuteDirect(server.connection, "drop table " + kTable);
    Exec(server.connection, "create table " + kTable + " (id integer, t " + wide + ", v " + wide + ")");
    const std::string okFile = (dir / ("ok_" + server.kind.name + ".xml")).string();
    ASSERT_EQ(OpenOkRecordFile(okFile.c_str(), "id,t"), 0);
    int32_t ok = 0, bad = 0;
    EXPECT_EQ(TransferData("insert into " + kTable + " (id, t, v) values (?, ?, ?)", server.connection,
                           "select id, t, v from " + kTable, lite.connection, &ok, &bad),
              7)
        << enginetest::DriverError(server.connection) << enginetest::DriverError(lite.connection);
    CloseOkRecordFile();
    EXPECT_EQ(ok, 7);
    EXPECT_EQ(bad, 0);
    const auto expected = Expected(lite.kind);
    EXPECT_EQ(Rows(server.connection, "select id, t, v from " + kTable + " order by id"), expected);
    const std::string okText = fdtest::ReadFile(okFile);
    for (const auto& row : Values()) {
      if (!row.value || row.value->empty()) continue;
      EXPECT_NE(okText.find("t='" + *row.value + "'"), std::string::npos) << row.id;
    }

    const std::string back = kTable + "_back";
    ExecuteDirect(lite.connection, "drop table " + back);
    Exec(lite.connection, "create table " + back + " (id integer, t text, v text)");
    ok = bad = 0;
    EXPECT_EQ(TransferData("insert into " + back + " (id, t, v) values (?, ?, ?)", lite.connection,
                           "select id, t, v from " + kTable, server.connection, &ok, &bad),
              7)
        << enginetest::DriverError(lite.connection) << enginetest::DriverError(server.connection);
    EXPECT_EQ(ok, 7);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(Rows(lite.connection, "select id, t, v from " + back + " order by id"), expected);
    Exec(lite.connection, "drop table " + back);
    Exec(server.connection, "drop table " + kTable);
  }
}

// A table of wide rows still moves whole: the arrays shrink to the budget.
TEST(TextColumns, WideBoundedColumnsShrinkTheArrayAndMoveWhole) {
  fdtest::ScratchDir dir;
  auto sides = Sides(dir);
  for (size_t i = 1; i < sides.size(); ++i) {
    Side& server = sides[i];
    SCOPED_TRACE(server.kind.name);
    // Each varchar(6000) binds four bytes a character: 48 KB a row.
    ExecuteDirect(server.connection, "drop table " + kTable);
    Exec(server.connection, "create table " + kTable + " (id integer, a varchar(6000), b varchar(6000))");
    for (int id = 1; id <= 600; ++id) {
      Exec(server.connection, "insert into " + kTable + " values (" + std::to_string(id) + ", '" +
                                  std::string(static_cast<size_t>(id % 7 == 0 ? 6000 : 10), 'w') + "', 'x')");
    }
    Side& lite = sides.front();
    ExecuteDirect(lite.connection, "drop table wide");
    Exec(lite.connection, "create table wide (id integer, a text, b text)");
    int32_t ok = 0, bad = 0;
    EXPECT_EQ(TransferData("insert into wide (id, a, b) values (?, ?, ?)", lite.connection,
                           "select id, a, b from " + kTable, server.connection, &ok, &bad),
              600)
        << enginetest::DriverError(lite.connection);
    EXPECT_EQ(ok, 600);
    EXPECT_EQ(enginetest::Scalar(lite.connection, "select count(*) from wide where length(a) = 6000"), "85");
    Exec(server.connection, "drop table " + kTable);
  }
}

}  // namespace
