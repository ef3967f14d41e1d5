#pragma once
// How the difference sets of one operation are built: set-based when a side
// is empty, by an ordered merge of both sides, by a merge of the smaller
// side against the larger one read for its keys only, or not at all. Also
// the value routines the decision uses and the binary order every merge
// input is read in.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/sync/table_specification.h"
#include "vb/variant.h"

namespace ado {
class Connection;
}

namespace fdk {

class SyncHost;

// The SQL a side's own statements are written in, for the forms that
// order and compare text by its bytes.
enum class SqlDialect { Sqlite, Postgres, Maria, Other };

// One side as the merge reads it: its own connection, or the application
// database's for a side reached through it (its statements name the table by
// its full reference, rewritten before they run).
struct SideAccess {
  std::shared_ptr<ado::Connection> connection;
  bool throughApp = false;
  SqlDialect dialect = SqlDialect::Other;
};
SideAccess ResolveTableConnection(SyncHost& ferry, const std::string& tableRef);
// The statement as it runs on the side's connection (rewritten when the
// side is reached through the application database).
std::string SideStatement(SyncHost& ferry, const SideAccess& side, std::string statement);
// The table as the side's statements name it: the part after "]." on its
// own connection, the whole reference through the application database.
std::string SideTableText(const SideAccess& side, const std::string& tableRef);

bool IsIntegerType(int32_t type);
bool IsFloatType(int32_t type);
bool IsDateType(int32_t type);
bool IsTextType(int32_t type);
bool TypesComparable(int32_t a, int32_t b);

// Variant comparison; a Null on either side counts as not below.
vb::Variant MinOfValues(const vb::Variant& a, const vb::Variant& b);
vb::Variant MaxOfValues(const vb::Variant& a, const vb::Variant& b);

// A literal every reached database reads back as the value: numbers in the
// C locale with round-trip digits, dates 'YYYY-MM-DD HH:MM:SS', texts quoted
// (on MariaDB backslashes doubled too).
std::string SqlValueText(const vb::Variant& value, SqlDialect dialect = SqlDialect::Other);

// The column as compared and ordered by its bytes (text columns only; other
// columns stay as they are).
std::string BinaryExpression(std::string_view column, bool text, SqlDialect dialect);
// "<the text column by its bytes> = <a parameter by its bytes>".
std::string BinaryEquality(std::string_view column, SqlDialect dialect);
// " ORDER BY" and the key columns (prefixed) in binary order, nulls first.
std::string BinaryOrderBy(std::string_view prefix, const std::vector<std::string>& keyColumns,
                          const std::vector<bool>& textKeys, SqlDialect dialect);

// The filter narrowed to the region low..high of one column.
std::string AddKeyRegionFilter(std::string_view filter, std::string_view column, std::string_view prefix,
                               const vb::Variant& high, const vb::Variant& low, bool text = false,
                               SqlDialect dialect = SqlDialect::Other);

namespace strategy {
inline constexpr int16_t kBothEmpty = 0;
inline constexpr int16_t kSourceEmpty = 1;
inline constexpr int16_t kTargetEmpty = 2;
inline constexpr int16_t kTooLarge = 3;
inline constexpr int16_t kSingleKeys = 4;
inline constexpr int16_t kKeyBatches = 5;
inline constexpr int16_t kFullMerge = 7;
// The key regions of the two sides do not meet: no key is common.
inline constexpr int16_t kDisjoint = 8;
}  // namespace strategy

inline constexpr int32_t kRegionRows = 100000;

struct ComparisonStrategy {
  int16_t code = strategy::kBothEmpty;
  int32_t sourceCount = 0;
  int32_t targetCount = 0;
  vb::Variant high;
  vb::Variant low;
  // The filters narrowed to the region, as the strategy needs them (the
  // pair's own when nothing was narrowed).
  std::string sourceFilter;
  std::string targetFilter;
};

// Rows of each side, under its filter, whose key holds a Null: no path
// compares them.
struct NullKeyRows {
  int32_t source = 0;
  int32_t target = 0;
};

// Counts both sides and decides. A side narrowed to the region, or read
// only for the other side's keys, may not lose rows the mask needs as extra
// rows (the source's with bit 1 or 2, the target's with bit 4): error 60
// for the region, 65 for keys that cannot be compared in order. Rows with a
// Null key (nullKeys) are left alone anyway: the region loses none of them.
ComparisonStrategy CountKeyRegions(SyncHost& ferry, const SpecPair& pair, int32_t mask, NullKeyRows nullKeys = {});

}  // namespace fdk
