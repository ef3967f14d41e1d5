// Block reads of results against the server drivers: what the blocks show
// is what a value-by-value read gives, texts longer than a block's buffer
// come whole, and a result read in blocks stays read in blocks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine_fixtures.h"
#include "vorx.h"

namespace {

using enginetest::Connection;
using enginetest::Exec;

// Every row of a query through the blocks, as GetBlockFieldText gives the
// values (NULL as "<null>"), columns joined by "|"; maxRows a block.
std::vector<std::string> BlockRows(int32_t c, const std::string& sql, int32_t maxRows, std::vector<int32_t>* sizes) {
  std::vector<std::string> rows;
  int32_t q = MakeSQL(c, sql);
  EXPECT_GE(q, 0) << enginetest::DriverError(c);
  EXPECT_GE(Execute(c, q, -1), 0) << enginetest::DriverError(c, q);
  char path[4200] = {};
  int32_t affected = 0;
  EXPECT_EQ(NextResult(c, q, path, &affected), 1);
  const int32_t columns = HasResult(c, q);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const int32_t n = NextRecordBlock(c, q, maxRows);
    EXPECT_GE(n, 0) << enginetest::DriverError(c, q);
    if (n <= 0) break;
    EXPECT_LE(n, maxRows);
    if (sizes) sizes->push_back(n);
    std::vector<VorxColumnBlock> blocks(static_cast<size_t>(columns));
    for (int32_t i = 0; i < columns; ++i) EXPECT_EQ(GetColumnBlock(c, q, i + 1, &blocks[static_cast<size_t>(i)]), 0);
    for (int32_t r = 0; r < n; ++r) {
      std::string line;
      for (int32_t i = 0; i < columns; ++i) {
        const VorxColumnBlock& b = blocks[static_cast<size_t>(i)];
        const int32_t g = GetBlockFieldText(c, q, i + 1, r, buffer.data(), static_cast<int32_t>(buffer.size()));
        EXPECT_GE(g, 0);
        const std::string text = g == 1 ? std::string(buffer.data()) : "<null>";
        // A text's bytes in the block are the text the engine gives of it.
        if (b.kind == VORX_BLOCK_TEXT && g == 1) {
          EXPECT_EQ(std::string(b.texts[r], static_cast<size_t>(b.lengths[r])), text);
        }
        EXPECT_EQ(b.lengths[r] == VORX_BLOCK_NULL, g == 0);
        line += (i ? "|" : "") + text;
      }
      rows.push_back(line);
    }
  }
  // The result is read in blocks to its end.
  EXPECT_EQ(NextRecord(c, q), VORX_INTERNAL_ERROR);
  EXPECT_EQ(GetFieldByIndex(c, q, 1, buffer.data(), 100), VORX_INTERNAL_ERROR);
  VorxColumnBlock none{};
  EXPECT_EQ(GetColumnBlock(c, q, columns + 1, &none), VORX_NO_COLUMN_INFO);
  EXPECT_EQ(GetBlockFieldText(c, q, 1, maxRows, buffer.data(), 100), VORX_INTERNAL_ERROR);
  FreeSQL(c, q);
  return rows;
}

// Runs body on a connection of its own to each server.
void OnEveryServer(const std::function<void(int32_t c, const std::string& name)>& body) {
  const auto targets = enginetest::ServerTargets();
  if (targets.empty()) GTEST_SKIP() << "no server fixture";
  for (const auto& target : targets) {
    SCOPED_TRACE(target.name);
    Connection c(OpenDatabase(target.text.c_str()));
    ASSERT_GE(c.get(), 0);
    body(c, target.name);
  }
}

TEST(ResultBlocks, BlocksGiveTheValuesOfARowByRowRead) {
  OnEveryServer([](int32_t c, const std::string& name) {
    const bool pg = name == "postgresql";
    const std::string table = enginetest::Unique("vorx_blocks");
    ExecuteDirect(c, "DROP TABLE IF EXISTS " + table);
    // PostgreSQL's text is bound narrower than its values may be; MariaDB's
    // VARCHAR whole.
    Exec(c, "CREATE TABLE " + table + " (id INTEGER, t " + (pg ? "TEXT" : "VARCHAR(6000)") +
                ", d DOUBLE PRECISION, s TIMESTAMP, b BIGINT)");
    Exec(c, "INSERT INTO " + table + " VALUES (1, 'a', 0.5, '2001-05-17 08:30:00', 1), (2, NULL, NULL, NULL, NULL)");
    for (int id = 3; id <= 1100; ++id) {
      const std::string text = id % 300 == 0 ? "REPEAT('é', 5000)" : "'t" + std::to_string(id) + "'";
      if (id % 100 == 0 || id == 3)
        Exec(c, "INSERT INTO " + table + " VALUES (" + std::to_string(id) + ", " + text + ", " + std::to_string(id) +
                    ".25, '2020-02-29 23:59:59', -9223372036854775807)");
    }
    const std::string select = "SELECT id, t, d, s, b FROM " + table + " ORDER BY id";
    const std::vector<std::string> expected = enginetest::Rows(c, select);
    ASSERT_EQ(expected.size(), 14u);
    std::vector<int32_t> sizes;
    EXPECT_EQ(BlockRows(c, select, 5, &sizes), expected);
    EXPECT_EQ(sizes, (std::vector<int32_t>{5, 5, 4}));
    EXPECT_EQ(BlockRows(c, select, VORX_BLOCK_MAX_ROWS, nullptr), expected);
    ExecuteDirect(c, "DROP TABLE " + table);
  });
}

// A result with a long column says so, as NextRecord does.
TEST(ResultBlocks, LongColumnsAndBadArguments) {
  OnEveryServer([](int32_t c, const std::string& name) {
    const std::string table = enginetest::Unique("vorx_long_blocks");
    ExecuteDirect(c, "DROP TABLE IF EXISTS " + table);
    Exec(c, "CREATE TABLE " + table + " (b " + (name == "postgresql" ? "BYTEA" : "LONGBLOB") + ")");
    Exec(c, "INSERT INTO " + table + " VALUES ('x')");
    int32_t q = MakeSQL(c, "SELECT b FROM " + table);
    ASSERT_GE(Execute(c, q, -1), 0);
    char path[4200] = {};
    int32_t affected = 0;
    ASSERT_EQ(NextResult(c, q, path, &affected), 1);
    EXPECT_EQ(NextRecordBlock(c, q, 0), VORX_INVALID_ARRAY_SIZE);
    EXPECT_EQ(NextRecordBlock(c, q, 10), VORX_LONG_COLUMN);
    FreeSQL(c, q);
    ExecuteDirect(c, "DROP TABLE " + table);
  });
}

}  // namespace
