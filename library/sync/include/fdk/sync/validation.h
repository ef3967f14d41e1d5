#pragma once
// Rule validation: the rows of a table or a SELECT checked against a list
// of rules, each a Jet condition over the row's columns or a set rule,
// Unique(columns) or Inside(columns, "query"). Conditions are computed by
// the application database in one row query; set rules are decided per row
// against lookup rows read once. Every read goes through the application
// database's read-only read.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fdk/ferry.h"
#include "vb/collection.h"

namespace ado {
class Recordset;
}

namespace fdk {

class SyncHost;

inline constexpr int kMaxSetRuleColumns = 11;
// Rules whose results the two masks of a failing row can hold.
inline constexpr size_t kMaskedRules = 64;

struct SetRuleIndex;

struct CompiledRule {
  enum Kind : int16_t { kCondition = 0, kUnique = 1, kInside = 2 };
  int16_t kind = kCondition;
  int16_t columnCount = 0;
  std::array<std::string, kMaxSetRuleColumns> columns;        // as the validated rows name them
  std::array<std::string, kMaxSetRuleColumns> lookupColumns;  // the lookup rows' field at the same position
  RecordsetPtr lookupRows;                                    // disconnected, or none
  // The lookup rows as keys, made on the first row that can use them.
  std::shared_ptr<SetRuleIndex> index;
  bool indexTried = false;
};

// The validation behind IDbFerry.Validate. Returns the failing rows (the
// key fields and the masks FailedRuleNoGroup1/2, unsigned) and appends one
// line per failing row to logMessage. Every failure raises; no recordset
// comes back then, and lines already appended stay.
RecordsetPtr ValidateTable(SyncHost& ferry, std::string TableOrQuery, std::string& keyFields,
                           std::vector<std::string>& rules, std::vector<std::string>& errMessages,
                           std::string& logMessage);

// True when an item of the collection equals text, both upper-cased.
bool CollectionHasItem(const vb::Collection& collection, std::string_view text);
// The empty failing-rows recordset: the first keyCount fields of rows, then
// the two masks. Raises its errors (no message box).
RecordsetPtr NewVldRst(ado::Recordset& rows, int32_t keyCount);

// Set rules.
void InitCompiledRule(CompiledRule& rule);
void CloseCompiledRule(CompiledRule& rule);
// True when ruleText begins with ruleName ("Unique(" or "Inside(") and has
// been compiled into rule; false, rule untouched, otherwise. Reads the
// lookup rows. A query without "SELECT" or " FROM " is reported through the
// notifier ("Invalid query: ") and raises library error 45.
bool CompileSetRule(SyncHost& ferry, const std::string& ruleText, std::string_view ruleName, CompiledRule& rule,
                    const std::string& tableName);
// Appends the output name of each item of the query's select list (the
// text after its last blank).
void SelectOutputNames(const std::string& query, vb::Collection& names);
// For the current row of rows.
bool RowPassesSetRule(ado::Recordset& rows, CompiledRule& rule);
// The same decision through a Filter over the lookup rows, as the rule's
// first form did it; RowPassesSetRule gives the same answers faster.
bool RowPassesSetRuleByFilter(ado::Recordset& rows, CompiledRule& rule);
void BlankControlChars(std::string& text);
void SplitToCollection(std::string_view text, vb::Collection& items);
std::string JoinCollection(const vb::Collection& items);

}  // namespace fdk
